// A translated set of help topics against the set it translates: the same
// topics under the same numbers and names, linking to the same topics.
#pragma once

#include <string>
#include <vector>

#include "tools/helpc/help_source.h"

// Appends one message "file:line: what" for each topic of the one set that
// the other lacks (or has under another number or name), and for each
// topic whose links lead elsewhere than those of the topic it translates
// (the same targets as many times each, in any order: a sentence may put
// its links the other way round). True when there were no messages.
bool MatchTranslation(const std::vector<SourceTopic>& original, const std::vector<SourceTopic>& translation,
                      std::vector<std::string>* errors);
