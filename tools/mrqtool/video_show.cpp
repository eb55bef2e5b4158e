#include "tools/mrqtool/video_show.h"

#include "platform/dos/script.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"
#include "player/core/player_entry.h"

namespace {

// The time that stands for "until a key comes".
constexpr uint8_t InfiniteTime = 255;

struct Watch {
  int slide = 0;
  int passesEnded = 0;
  int passes = 1;                // the passes to play
  bool infiniteWait = false;     // PreviousTime was 255 with no change of the screen since
  uint64_t infiniteSince = 0;
};

Watch watch;

void SlideTurn(int markedPosition) { watch.slide = markedPosition; }

bool AnotherPass(int passesEnded) {
  watch.passesEnded = passesEnded;
  watch.slide = 0;
  return passesEnded < watch.passes;
}

}  // namespace

void StartShowWatch(int passes) {
  watch = Watch{};
  watch.passes = passes;
  SetSlideObserver(SlideTurn);
  SetPassObserver(AnotherPass);
}

void WatchShow(uint64_t nowMs, bool screenChanged) {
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
