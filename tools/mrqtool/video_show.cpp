#include "tools/mrqtool/video_show.h"

#include <cstring>
#include <string>

#include "platform/dos/script.h"
#include "player/base/palettes.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"
#include "player/pictures/picture_loader.h"

namespace {

// The time that stands for "until a key comes".
constexpr uint8_t InfiniteTime = 255;

struct Watch {
  int slide = 0;
  int passesEnded = 0;
  bool defaultShown = false;     // the screen showed the default palette at the last step
  std::string pictureName;       // PictureName at the last step
  bool infiniteWait = false;     // PreviousTime was 255 with no change of the screen since
  uint64_t infiniteSince = 0;
};

Watch watch;

// The colours shown for the default palette (6-bit DAC values, as the
// player sets them, widened again).
ScreenColours DefaultColours() {
  ScreenColours colours{};
  for (size_t i = 0; i < DefaultPalette.size(); ++i) {
    const uint8_t rgb[3] = {DefaultPalette[i].red, DefaultPalette[i].green, DefaultPalette[i].blue};
    for (int c = 0; c < 3; ++c) colours.rgb[i][c] = static_cast<uint8_t>((rgb[c] / 4 * 255 + 31) / 63);
  }
  return colours;
}

std::string UpperFileName(const std::string& path) {
  const size_t at = path.find_last_of("\\/:");
  std::string name = at == std::string::npos ? path : path.substr(at + 1);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// The next marked slide after the current one (round the list) whose file
// name is the picture's that was loaded last.
void FollowPicture() {
  const std::string name = UpperFileName(PictureName);
  const int count = WatchedSlideCount();
  if (count == 0) return;
  for (int step = 1; step <= count; ++step) {
    const int candidate = (watch.slide + step - 1) % count + 1;
    int index = 0;
    for (SlideNode* node = FirstSlide; node != nullptr; node = node->next) {
      if (node->record.marked == 0) continue;
      if (++index != candidate) continue;
      if (UpperFileName(SlideName(node->record)) == name) {
        watch.slide = candidate;
        return;
      }
      break;
    }
  }
}

}  // namespace

void StartShowWatch() { watch = Watch{}; }

void WatchShow(uint64_t nowMs, bool screenChanged, const ScreenColours& colours) {
  if (PictureName != watch.pictureName) {
    watch.pictureName = PictureName;
    FollowPicture();
  }
  static const ScreenColours defaults = DefaultColours();
  const bool defaultShown = std::memcmp(&colours, &defaults, sizeof colours) == 0;
  if (defaultShown && !watch.defaultShown && watch.slide > 0) ++watch.passesEnded;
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
  if (!watch.infiniteWait || !ScriptInputOver(&lastInput) || nowMs < watch.infiniteSince + 1000) return false;
  *sinceMs = watch.infiniteSince;
  return true;
}
