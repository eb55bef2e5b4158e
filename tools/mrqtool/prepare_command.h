// mrqtool's "prepare" command: turns pictures of any format and size into
// 16-colour pictures the player shows unchanged, fitted to its screen, under
// 8.3 names, optionally with the presentation of them.
#pragma once

#include <string>

// argv holds the words after the command name; the result is the exit code
// (0 all prepared, 1 some picture or file failed, 2 malformed arguments).
int RunPrepareCommand(int argc, char** argv);

// Prepares one picture as the command does by default (fitted to the VGA's
// screen, or with ega the EGA's, fully dithered) into the host folder, under
// a new 8.3 name that no entry of the folder has; pictureNumber counts from 1
// and names a picture whose name leaves no letter (PIC0003.BMP). The name
// written, or an empty string with the reason.
std::string PreparePictureInto(const std::string& picturePath, int pictureNumber, const std::string& folder, bool ega,
                               std::string* reason);
