/*
 * Keeps the entries in a fixed array filled from index 1, so that count is both the number held
 * and the index of the newest.
 */
#include "player/ui/help_history.h"

namespace {

// entries[0] stays zero: it is what the newest entry of an empty history reads.
HelpHistoryEntry entries[HelpHistoryLength + 1];
uint8_t count = 0;

}  // namespace

void ResetHelpHistory() {
  for (HelpHistoryEntry& entry : entries) entry = HelpHistoryEntry{};
  count = 0;
}

void AddToHelpHistory(int16_t topic, uint8_t line) {
  if (count == HelpHistoryLength) {
    // Going upwards copies each entry before it is overwritten; n stops at 14, so n + 1 stays
    // within the array.
    for (uint8_t n = 2; n < HelpHistoryLength; ++n) entries[n] = entries[n + 1];
  } else {
    ++count;
  }
  entries[count] = HelpHistoryEntry{topic, line};
}

HelpHistoryEntry NewestHelpEntry() { return entries[count]; }

void DropNewestHelpEntry() {
  if (count > 1) --count;
}

uint8_t HelpHistoryCount() { return count; }

HelpHistoryEntry HelpHistoryEntryAt(uint8_t n) { return n >= 1 && n <= count ? entries[n] : HelpHistoryEntry{}; }
