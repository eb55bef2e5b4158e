// Video files of the emulated screen through FFmpeg's libraries: the
// container and codec chosen by the file's extension, whole-pixel scaling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"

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
  std::string path;     // the finished file; until then a temporary file beside it
  const VideoFormat* format = nullptr;
  int scale = 2;
  int framesPerSecond = 60;
};

// Opens the encoder and a temporary file beside the output for frames of a
// screenWidth x screenHeight screen; false with the reason (nothing is left
// on disk then).
bool OpenVideo(const VideoSettings& settings, int screenWidth, int screenHeight, std::string* reason);

// Encodes one frame (pixel values 0..15 of the screen and their colours) as
// the next, shown for 1 / framesPerSecond s; false with the reason. With
// sameAsLast the screen is the one of the last call and is not converted again.
bool EncodeVideoFrame(const std::vector<uint8_t>& values, const ScreenColours& colours, bool sameAsLast,
                      std::string* reason);

// Flushes the encoder, finishes the container and puts the file in its
// place; false with the reason, and then the partial file is removed.
bool CloseVideo(std::string* reason);

// Drops an open video and removes its partial file.
void AbandonVideo();

// Frames encoded since OpenVideo, and bytes written once closed.
uint64_t VideoFramesEncoded();
uint64_t VideoBytesWritten();
