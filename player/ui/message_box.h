// The message box: a centred window with a text of up to 255 characters and
// an OK button, run until OK or Esc.
#pragma once

#include <string>

// Lines break at character 13; a character 12 breaks the line too but the box
// is not made taller for it. Returns when OK fired (Enter, a click) or Esc or
// the close request came; the screen under the box is put back.
void MessageBox(const std::string& text);
