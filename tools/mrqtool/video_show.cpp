#include "tools/mrqtool/video_show.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/script.h"
#include "player/base/palettes.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"

namespace {

// The time that stands for "until a key comes".
constexpr uint8_t InfiniteTime = 255;

struct Watch {
  int slide = 0;
  int passesEnded = 0;
  bool defaultShown = false;     // the screen showed the default palette at the last step
  bool pictureShown = false;     // the screen showed the loaded picture's palette at the last step
  bool infiniteWait = false;     // PreviousTime was 255 with no change of the screen since
  uint64_t infiniteSince = 0;
};

Watch watch;

// The colours a palette of the player shows once set (6-bit DAC values).
ScreenColours ShownColours(const RgbColour* palette) {
  ScreenColours colours{};
  for (int i = 0; i < 16; ++i) {
    const uint8_t rgb[3] = {palette[i].red, palette[i].green, palette[i].blue};
    for (int c = 0; c < 3; ++c) colours.rgb[i][c] = static_cast<uint8_t>((rgb[c] / 4 * 255 + 31) / 63);
  }
  return colours;
}

bool SameColours(const ScreenColours& a, const ScreenColours& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void StartShowWatch() { watch = Watch{}; }

void WatchShow(uint64_t nowMs, bool screenChanged, const ScreenColours& colours) {
  // A slide's draw starts with its picture's palette; a pass ends with the
  // default palette.
  static const ScreenColours defaults = ShownColours(DefaultPalette.data());
  const bool defaultShown = SameColours(colours, defaults);
  const bool pictureShown = !defaultShown && SameColours(colours, ShownColours(PicturePalette.data()));
  if (pictureShown && !watch.pictureShown) watch.slide = std::min(watch.slide + 1, WatchedSlideCount());
  if (defaultShown && !watch.defaultShown && watch.slide > 0) {
    ++watch.passesEnded;
    watch.slide = 0;
  }
  watch.pictureShown = pictureShown;
  watch.defaultShown = defaultShown;
  if (PreviousTime != InfiniteTime || screenChanged) {
    watch.infiniteWait = false;
  } else if (!watch.infiniteWait) {
    watch.infiniteWait = true;
    watch.infiniteSince = nowMs;
  }
}

int WatchedSlide() { return watch.slide; }

int WatchedSlideCount() {
  int count = 0;
  for (SlideNode* node = FirstSlide; node != nullptr; node = node->next) count += node->record.marked != 0;
  return count;
}

int PassesEnded() { return watch.passesEnded; }

bool WaitsForever(uint64_t nowMs, uint64_t* sinceMs) {
  uint64_t lastInput;
  // Scripted input that came after the wait began may be what ends it.
  if (!watch.infiniteWait || !ScriptInputOver(&lastInput) || lastInput >= watch.infiniteSince ||
      nowMs < watch.infiniteSince + 1000) {
    return false;
  }
  *sinceMs = watch.infiniteSince;
  return true;
}
