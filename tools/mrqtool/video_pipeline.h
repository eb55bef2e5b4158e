// Frames of a show on their way into the video file: a bounded queue that
// the emulation fills and a thread that encodes, so that the emulation and
// the encoder run side by side and no frame is ever dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/mrqtool/video_encoder.h"
#include "tools/mrqtool/video_frame_runs.h"

// Start-up step; the encoder opens with the first frame, when the screen's
// size is known.
void StartVideoPipeline(const VideoSettings& settings);

// Queues one frame of the video (its values are shared, not copied). Waits
// while the queue is full. False once encoding has failed: nothing more is
// queued then.
bool QueueVideoFrame(const VideoFrame& frame);

// Waits for every queued frame and finishes the file; false with the reason
// (the partial file is removed then).
bool FinishVideoPipeline(std::string* reason);

// Stops encoding and removes the partial file.
void AbandonVideoPipeline();

// From a signal handler (async-signal-safe): the show is being ended, so the
// writer encodes nothing more and frames are dropped, and a show waiting for
// room in the queue goes on at once to take its end. The pipeline is then
// abandoned, or FinishVideoPipeline fails with the reason "interrupted";
// StartVideoPipeline clears the mark.
void InterruptVideoPipeline();
bool VideoPipelineInterrupted();

// Frames the encoder has taken.
uint64_t VideoFramesDone();
