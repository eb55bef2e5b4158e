// The show's frames on the 1/60 s grid turned into the video's frames: a run
// of equal screens is one frame lasting the run, timed in the video's ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/screen_image.h"

struct VideoScreen {
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> values;  // pixel values 0..15
  ScreenColours colours{};
};

// One frame of the video: it shows screen from tick start for duration ticks.
struct VideoFrame {
  int64_t start = 0, duration = 0;
  VideoScreen screen;
};

// Start-up step. Tick k of the video (at k / ticksPerSecond s) shows the
// screen of the grid frame at or before its moment, so a change at grid frame
// n shows from the first tick at or after n / 60 s; a screen that the next
// change replaces before that tick is never shown.
void StartFrameRuns(int ticksPerSecond);

// Grid frames first .. first + count - 1 (following the frames given last)
// show screen. True when this completed the frame before it, which goes into
// *done.
bool AddGridFrames(uint64_t first, uint64_t count, const VideoScreen& screen, VideoFrame* done);

// The last frame, lasting to the end of the grid frames given; false when
// no tick showed anything.
bool EndFrameRuns(VideoFrame* last);

// The tick of the first video tick at or after grid frame n.
int64_t TickOfGridFrame(uint64_t n);
