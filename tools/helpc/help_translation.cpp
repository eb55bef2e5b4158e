/*
 * Checks a translated set of help topics against its original by building two maps from topic
 * number to topic and walking each once. The walk over the translation finds topics that are
 * extra, renamed or linked differently; the walk over the originals finds those left out. Link
 * targets are compared as sorted lists, so their order is free but repeats count. The maps point
 * into the caller's vectors and copy no topic.
 */
#include "tools/helpc/help_translation.h"

#include <algorithm>
#include <map>

namespace {

// The targets of a topic's links, sorted; a link broken over two rows
// counts once, by its second half, which names the target.
std::vector<std::string> LinkTargets(const SourceTopic& topic) {
  std::vector<std::string> targets;
  for (const SourceRow& row : topic.rows) {
    for (const SourceLink& link : row.links) {
      if (!link.continues) targets.push_back(link.target);
    }
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

}  // namespace

bool MatchTranslation(const std::vector<SourceTopic>& original, const std::vector<SourceTopic>& translation,
                      std::vector<std::string>* errors) {
  const size_t before = errors->size();
  // Ordered maps give the messages by topic number. emplace keeps the first topic of a number, so
  // a later one with the same number is not compared.
  std::map<int, const SourceTopic*> originals, translated;
  for (const SourceTopic& topic : original) originals.emplace(topic.number, &topic);
  for (const SourceTopic& topic : translation) translated.emplace(topic.number, &topic);
  for (const auto& [number, topic] : translated) {
    auto found = originals.find(number);
    if (found == originals.end()) {
      errors->push_back(SourceError(topic->file, topic->line,
                                    "topic " + std::to_string(number) + " is not in the set this one translates"));
    } else if (found->second->name != topic->name) {
      errors->push_back(SourceError(topic->file, topic->line,
                                    "topic " + std::to_string(number) + " is named " + topic->name + ", not " +
                                        found->second->name + " as in " + found->second->file));
    } else if (LinkTargets(*found->second) != LinkTargets(*topic)) {
      errors->push_back(SourceError(topic->file, topic->line,
                                    "topic " + topic->name + " links to " + Joined(LinkTargets(*topic)) + ", but " +
                                        found->second->file + " to " + Joined(LinkTargets(*found->second))));
    }
  }
  // The message names the original's file and line, as the translation has no place to point at.
  for (const auto& [number, topic] : originals) {
    if (translated.count(number) == 0) {
      errors->push_back(SourceError(topic->file, topic->line,
                                    "topic " + std::to_string(number) + " " + topic->name + " has no translation"));
    }
  }
  // Counted from the size at entry, so messages already in errors do not make the result false.
  return errors->size() == before;
}
