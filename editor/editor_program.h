// mrqedit: the presentation editor on the emulated PC, from the start-up to
// the end, with the editor's own keys and the slide list view's commands.
#pragma once

#include <cstdint>

// Help topics of the editor's keys and of the question before the end.
constexpr uint16_t HelpEditorKeys = 45;
constexpr uint16_t HelpSaveQuestion = 46;

// The presentation edited when none is named.
inline constexpr const char* DefaultPresentationName = "NOVA.MRQ";

// The whole run of the editor, after the emulated PC has started, with the
// presentation's host name as given (nullptr when none was).
[[noreturn]] void RunEditor(const char* namedPresentation);

// The answers of --help and --version; true when the arguments asked for one
// (it is then printed on stdout).
bool AnswerInformationRequest(int argc, char** argv);
