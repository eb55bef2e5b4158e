// The help file compiler: lays parsed topics out as the help window shows
// them, measured in the toolkit's fonts, and makes the index and text files.
#pragma once

#include <string>
#include <vector>

#include "tools/helpc/help_source.h"

struct HelpFiles {
  std::string index;  // mrqhelp.ix
  std::string text;   // mrqhelp.hlp
};

// Needs the fonts open (OpenBitmapFonts): lines are measured in the line
// font, headings in the bold font. Topic blocks follow each other in the
// text file by topic number; the index has a record for every number from
// 1 to the highest, and a number that no source defines gets the record of
// topic 1, the contents. Refuses, with one message "file:line: what" each,
// a link to a topic that no source defines, a line or heading too wide for
// the window, two topics of one number or name, and a topic beyond what
// its index record can count; a missing topic 1 gives one message of its
// own. Returns true when there were no messages.
bool CompileHelp(const std::vector<SourceTopic>& topics, HelpFiles* out, std::vector<std::string>* errors);
