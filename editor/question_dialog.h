// A question in a dialog of its own: a text over a row of two or three
// buttons, each with its hot letter, run until one of them is chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Answers: the first, second and third button (CommandOk, CommandEndSecond,
// CommandEndThird), or CommandCancel for Esc and the close box.
// title, text and the button titles are Kamenicky; lines of the text break
// at character 13. The help context is that of the dialog and its buttons.
uint16_t AskQuestion(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                     uint16_t helpContext);
