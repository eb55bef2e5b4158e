// The language of the programs' texts: the Czech texts written in the sources
// (the messages' own texts), or English from the compiled catalogue mrq.mo.
#pragma once

#include <initializer_list>
#include <string>

enum class MessageLanguage { Czech, English };

// The language the locale variables ask for, as gettext reads them: the
// locale is the first non-empty of LC_ALL, LC_MESSAGES and LANG; C, POSIX or
// none gives Czech, and otherwise the first entry of LANGUAGE (when set) or
// the locale names the language: cs is Czech, every other English (the only
// catalogue there is). Null stands for an unset variable.
MessageLanguage LanguageOfLocale(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// Start-up step: chooses the language from the environment and, for English,
// loads locale/en/LC_MESSAGES/mrq.mo from beside the program (the build tree)
// or share/locale/en/LC_MESSAGES/mrq.mo of the installation. Without a
// readable catalogue every text stays Czech.
void StartMessages();

// Loads a compiled catalogue (GNU .mo) as the English texts; false, and the
// Czech texts, when the file cannot be read or is malformed. For tests and
// StartMessages.
bool UseMessageCatalogue(const std::string& moPath);
// Back to the Czech texts.
void UseCzechMessages();

// English when a catalogue is in use.
MessageLanguage CurrentMessageLanguage();

// The text of a message in the current language: its translation, or the
// message itself (UTF-8) when there is none. The result lives as long as the
// catalogue, until the next UseMessageCatalogue or UseCzechMessages.
const char* Translate(const char* message);

// A message with numbers inside, translated whole ("%d x %d bodů"): the
// text with each "%d" replaced by the next of the numbers, in order. A "%d"
// beyond the numbers, and numbers beyond the "%d"s, are left out, so a
// faulty translation never reads past what it is given.
std::string WithNumbers(const char* text, std::initializer_list<long> numbers);

// The gettext markers that xgettext looks for (po/CMakeLists.txt): _ for a
// text translated where it stands, N_ for one in a table, translated where
// it is used.
#define _(message) Translate(message)
#define N_(message) (message)
