// Video files of the emulated screen through FFmpeg's libraries: the
// container and codec chosen by the file's extension, whole-pixel scaling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"
#include "tools/mrqtool/video_frame_runs.h"

struct VideoFormat {
  const char* extension;  // ".mp4"
  const char* muxer;      // libavformat's name of the container
  const char* codec;      // libavcodec's name of the encoder
  const char* title;      // for messages: "H.264 in MP4"
  bool lossless;          // decoded frames equal the screen exactly
};

// The format for a file name by its extension (either case), with lossless
// H.264 for ".mp4" when asked; nullptr for an extension without a format.
const VideoFormat* VideoFormatOf(const std::string& path, bool lossless);

// The extensions known, for usage lines: ".mp4, .webm, .gif, .apng, .mkv".
std::string VideoExtensions();

// Output size of a screen: 640 * scale wide and 480 * scale high (a 350-line
// EGA screen stretched to 4:3), and the screen row each output row shows.
int VideoWidth(int screenWidth, int scale);
int VideoHeight(int scale);
int VideoSourceRow(int outputRow, int screenHeight, int scale);

struct VideoSettings {
  std::string path;     // the finished file; until then a fresh file beside it
  const VideoFormat* format = nullptr;
  int scale = 2;
  int framesPerSecond = 60;
  bool constantRate = false;  // one frame every 1 / framesPerSecond s, repeated screens too
};

// The ticks a second that frame times are counted in: framesPerSecond, but
// for a GIF with changing frame times at most 50 (its times are hundredths,
// and viewers stretch a frame of one hundredth).
int VideoTicksPerSecond(const VideoSettings& settings);

// Opens the encoder and a fresh file beside the output for frames of a
// screenWidth x screenHeight screen; false with the reason (nothing is left
// on disk then).
bool OpenVideo(const VideoSettings& settings, int screenWidth, int screenHeight, std::string* reason);

// The longest frame the open video takes, in ticks: 1 with constantRate,
// else what the container's frame times can hold (a longer frame goes in
// as several).
int64_t LongestVideoFrame();

// Encodes the next frame, shown from its start tick for its duration (at
// most LongestVideoFrame()); false with the reason.
bool EncodeVideoFrame(const VideoFrame& frame, std::string* reason);

// Flushes the encoder, finishes the container and puts the file in the
// output's place (keeping an existing file's mode, owner, group and links);
// false with the reason, and then the partial file is removed.
bool CloseVideo(std::string* reason);

// Drops an open video and removes its partial file.
void AbandonVideo();

// Frames encoded since OpenVideo, the video's length in seconds, and bytes
// written once closed.
uint64_t VideoFramesEncoded();
double VideoSeconds();
uint64_t VideoBytesWritten();
