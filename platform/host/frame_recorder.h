// MRQ_RECORD's writer: frames queued by the display and written as RGB PNG
// files by a thread of their own, so that encoding stays off the emulation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"

// Start-up step: waits for frames still queued, then starts empty. The
// writer thread starts with the first frame.
void StartFrameRecorder();

// Queues the screen (pixel values and their colours) to be written as the
// PNG file hostPath. When the queue is full the caller waits for the writer:
// no frame is dropped, and under the real clock one line on stderr says
// that the writer cannot keep up. A file that cannot be written is reported once.
void RecordFrame(std::string hostPath, int width, int height, const std::vector<uint8_t>& values,
                 const ScreenColours& colours);

// Waits until every queued frame is written.
void FinishFrameRecorder();
