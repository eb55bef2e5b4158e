// The help viewer's history: the topics left, with the line each was left
// at, kept for the whole run so that "<<" and Alt+F1 can go back to them.
#pragma once

#include <cstdint>

// At most this many entries; entry 1 is the oldest.
inline constexpr uint8_t HelpHistoryLength = 15;

struct HelpHistoryEntry {
  int16_t topic = 0;
  uint8_t line = 0;  // the top line the topic was shown from
};

// Start-up step: the history is empty.
void ResetHelpHistory();
// Adds an entry as the newest. A full history keeps entry 1 and drops
// entry 2: entries 3 ... 15 move down by one and the new one becomes 15.
void AddToHelpHistory(int16_t topic, uint8_t line);
// The newest entry; an empty history answers topic 0 at line 0.
HelpHistoryEntry NewestHelpEntry();
// Forgets the newest entry, unless it is the only one (or there is none).
void DropNewestHelpEntry();
uint8_t HelpHistoryCount();
// Entry n, 1 ... HelpHistoryCount().
HelpHistoryEntry HelpHistoryEntryAt(uint8_t n);
