#include "tools/mrqtool/video_frame_runs.h"

#include <cstring>

namespace {

constexpr uint64_t GridRate = 60;  // grid frames a second

struct FrameRuns {
  uint64_t ticksPerSecond = GridRate;
  bool open = false;       // current holds a frame whose end is not known yet
  VideoFrame current;
  int64_t endTick = 0;     // the tick after the last grid frame given
};

FrameRuns runs;

// Whether two screens look the same: every pixel in the same colour. The
// values may differ where their colours agree (a picture drawn in black
// before its colours fade in), and colours no pixel shows do not count.
bool SameScreen(const VideoScreen& a, const VideoScreen& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const bool sameColours = std::memcmp(&a.colours, &b.colours, sizeof a.colours) == 0;
  if (a.values == b.values && sameColours) return true;
  bool same[16][16];
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) same[i][j] = std::memcmp(a.colours.rgb[i], b.colours.rgb[j], 3) == 0;
  }
  const std::vector<uint8_t>& first = *a.values;
  const std::vector<uint8_t>& second = *b.values;
  for (size_t i = 0; i < first.size(); ++i) {
    if (!same[first[i] & 0x0F][second[i] & 0x0F]) return false;
  }
  return true;
}

}  // namespace

void StartFrameRuns(int ticksPerSecond) {
  runs = FrameRuns{};
  runs.ticksPerSecond = static_cast<uint64_t>(ticksPerSecond);
}

int64_t TickOfGridFrame(uint64_t n) {
  return static_cast<int64_t>((n * runs.ticksPerSecond + GridRate - 1) / GridRate);
}

bool AddGridFrames(uint64_t first, uint64_t count, const VideoScreen& screen, VideoFrame* done) {
  const int64_t start = TickOfGridFrame(first), end = TickOfGridFrame(first + count);
  if (end == start) return false;  // replaced before any tick shows it
  runs.endTick = end;
  if (runs.open && SameScreen(runs.current.screen, screen)) return false;
  const bool completed = runs.open;
  if (completed) {
    *done = runs.current;
    done->duration = start - done->start;
  }
  runs.current = VideoFrame{start, 0, screen};
  runs.open = true;
  return completed;
}

bool EndFrameRuns(VideoFrame* last) {
  if (!runs.open) return false;
  runs.open = false;
  *last = runs.current;
  last->duration = runs.endTick - last->start;
  return true;
}
