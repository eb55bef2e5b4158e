// One reset of the whole player: every module's start-up step in the order
// of the player's start-up, shared by the player, mrqtool and the tests.
#pragma once

// The directories (from the DOS process's program path and environment),
// the playback's previous slide, the picture store module, the colour
// reduction, the drawing state and colour roles, and the input defaults
// (keyboard setting without a national layout). Opens nothing.
void ResetPlayer();
