/*
 * Turns a picture file into upright, opaque RGBA pixels with FFmpeg. After a check that the path
 * is a regular file, its first frame is decoded, converted to RGBA at its own size, blended over
 * black and turned as its orientation tag says. The check, the decoding and the conversion can
 * fail, each with a reason; the later steps cannot. The decoded frame has to be kept until the
 * end, because the orientation is read from its metadata after the pixels were converted.
 */
#include "tools/mrqtool/prepare_decoding.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Larger pictures are refused before their pixels are allocated: a photo of
// today's cameras has far fewer, a decompression bomb far more.
constexpr int64_t MaxPicturePixels = 100'000'000;

// The deleters let each early return release what was opened so far. The FFmpeg calls that take a
// pointer's address also null that pointer; here this affects only the deleter's own parameter.
struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// The first frame of the best video (picture) stream.
bool DecodeFirstFrame(const std::string& hostPath, FrameHandle* decoded, std::string* reason) {
  // Opened through the file protocol alone, with the name taken as it is:
  // a name such as "concat:a|b" or "IMG_%03d.png" is a file name here.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "pattern_type", "none", 0);
  std::string url = "file:" + hostPath;
  AVFormatContext* rawFormat = nullptr;
  // On failure this call frees the context itself, so the handle takes ownership only after the
  // error test.
  int error = avformat_open_input(&rawFormat, url.c_str(), nullptr, &options);
  // The call leaves the options it did not use in the dictionary, which therefore has to be freed
  // on success and failure alike.
  av_dict_free(&options);
  if (error < 0) {
    *reason = error == AVERROR_INVALIDDATA ? "not a picture format that can be read" : ErrorText(error);
    return false;
  }
  FormatHandle format(rawFormat);
  if ((error = avformat_find_stream_info(format.get(), nullptr)) < 0) {
    *reason = "not a picture format that can be read";
    return false;
  }
  const AVCodec* codec = nullptr;
  // Also returns the decoder for the chosen stream through codec.
  int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) {
    *reason = "the file holds no picture that can be decoded";
    return false;
  }
  CodecHandle decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0) {
    *reason = "out of memory";
    return false;
  }
  // Has to be set before the decoder is opened and used, so that it can refuse an oversized
  // picture before allocating its frame.
  decoder->max_pixels = MaxPicturePixels;
  decoder->thread_count = 1;
  if ((error = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
    *reason = "cannot decode " + std::string(codec->name) + ": " + ErrorText(error);
    return false;
  }
  PacketHandle packet(av_packet_alloc());
  FrameHandle frame(av_frame_alloc());
  if (!packet || !frame) {
    *reason = "out of memory";
    return false;
  }
  // Set once no more packets can be read and the decoder is only being emptied.
  bool flushing = false;
  for (;;) {
    // Asks for a frame first and feeds a packet only when the decoder answers EAGAIN. For a
    // typical still picture that means EAGAIN, one packet sent, then the frame. A decoder that
    // holds its frame back gives it up after the null packet below.
    error = avcodec_receive_frame(decoder.get(), frame.get());
    if (error == 0) break;
    // While flushing there is nothing left to feed, so even EAGAIN must end the loop or it would
    // run for ever.
    if (error != AVERROR(EAGAIN) || flushing) {
      *reason = error == AVERROR_EOF ? "the file holds no complete picture" : "damaged picture data (" + ErrorText(error) + ")";
      return false;
    }
    error = av_read_frame(format.get(), packet.get());
    // A read error is treated like the end of the file: the null packet starts the draining, and a
    // frame the decoder already holds is still used.
    if (error < 0) {
      flushing = true;
      avcodec_send_packet(decoder.get(), nullptr);
      continue;
    }
    // Packets of other streams are dropped; error then keeps the successful result of the read.
    if (packet->stream_index == stream) error = avcodec_send_packet(decoder.get(), packet.get());
    // Each packet read holds a reference to its data, which must be given back before the packet
    // is reused.
    av_packet_unref(packet.get());
    if (error < 0 && error != AVERROR(EAGAIN)) {
      *reason = "damaged picture data (" + ErrorText(error) + ")";
      return false;
    }
  }
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, too much for a 32-bit int.
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<int64_t>(frame->width) * frame->height > MaxPicturePixels) {
    *reason = "the picture's size (" + std::to_string(frame->width) + " x " + std::to_string(frame->height) +
              ") is empty or over 100 million pixels";
    return false;
  }
  *decoded = std::move(frame);
  return true;
}

// Spaces not listed, including an unspecified one, use the scaler's default coefficients.
int ColourCoefficients(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;
  }
}

// The frame in RGBA at its own size, luma and chroma as the frame says.
bool ToRgba(const AVFrame& frame, RgbaPicture* picture, std::string* reason) {
  auto sourceFormat = static_cast<AVPixelFormat>(frame.format);
  // Source and target sizes are equal, so only the pixel layout changes. The flags ask for
  // accurate rounding and full horizontal chroma resolution.
  ScalerHandle scaler(sws_getContext(frame.width, frame.height, sourceFormat, frame.width, frame.height,
                                     AV_PIX_FMT_RGBA,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                     nullptr, nullptr, nullptr));
  if (!scaler) {
    const char* name = av_get_pix_fmt_name(sourceFormat);
    *reason = std::string("pixels of the layout ") + (name != nullptr ? name : "unknown") + " cannot be converted";
    return false;
  }
  // Only luma and chroma layouts need a matrix. RGB and palette pixels are excluded by their
  // flags, grey ones by having fewer than three components.
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(sourceFormat);
  if (descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
      descriptor->nb_components >= 3) {
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Reads the current settings first, so that the call below changes the source matrix and range
    // and hands the rest back unchanged.
    sws_getColorspaceDetails(scaler.get(), &inverse, &sourceRange, &table, &destinationRange, &brightness,
                             &contrast, &saturation);
    if (frame.color_range == AVCOL_RANGE_JPEG) sourceRange = 1;
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(ColourCoefficients(frame.colorspace)), sourceRange,
                             table, destinationRange, brightness, contrast, saturation);
  }
  picture->width = frame.width;
  picture->height = frame.height;
  picture->pixels.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4, 0);
  // RGBA is packed into a single plane, so the other three stay null.
  uint8_t* planes[4] = {picture->pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {frame.width * 4, 0, 0, 0};
  sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  return true;
}

// Transparent parts over black, so that they look as the black screen
// around the slide does.
void LayOverBlack(RgbaPicture* picture) {
  std::vector<uint8_t>& p = picture->pixels;
  for (size_t i = 0; i < p.size(); i += 4) {
    unsigned alpha = p[i + 3];
    // Adding 127 rounds to the nearest value: colour 100 at alpha 129 gives 13027 / 255 = 51,
    // where plain division would give 50. Alpha 255 leaves the colour unchanged and alpha 0 makes
    // it black.
    for (size_t c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * alpha + 127) / 255);
    p[i + 3] = 255;
  }
}

// The EXIF orientation (1 to 8) as the camera recorded it, 1 when none.
int Orientation(const AVFrame& frame) {
  const AVDictionaryEntry* entry = av_dict_get(frame.metadata, "Orientation", nullptr, 0);
  if (entry == nullptr) return 1;
  char* end = nullptr;
  long value = std::strtol(entry->value, &end, 10);
  // Text with anything after the number, or a number outside 1 to 8, counts as upright.
  return *end == '\0' && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

// Turns and mirrors the picture so that its top is up, as EXIF orientation
// o says: 2 mirrored, 3 turned by 180 degrees, 4 upside down, 5 mirrored
// along the main diagonal, 6 turned 90 degrees clockwise to be upright,
// 7 mirrored along the other diagonal, 8 turned 90 degrees anticlockwise.
void MakeUpright(int o, RgbaPicture* picture) {
  if (o == 1) return;
  const int w = picture->width, h = picture->height;
  // Orientations 5 to 8 exchange rows and columns, so the result's width is the source's height.
  const bool swapped = o >= 5;
  RgbaPicture upright;
  upright.width = swapped ? h : w;
  upright.height = swapped ? w : h;
  upright.pixels.resize(picture->pixels.size());
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      // Works backwards from each target pixel to its source (sx, sy), so each target pixel is
      // filled exactly once. With orientation 6 and a 4 x 3 source, the target is 3 x 4: its
      // corner (0, 0) comes from (0, 2), the source's bottom left, and (2, 0) from (0, 0).
      int sx = x, sy = y;
      switch (o) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        case 8: sx = w - 1 - y; sy = x; break;
      }
      const uint8_t* from = &picture->pixels[(static_cast<size_t>(sy) * w + sx) * 4];
      uint8_t* to = &upright.pixels[(static_cast<size_t>(y) * upright.width + x) * 4];
      for (int c = 0; c < 4; ++c) to[c] = from[c];
    }
  }
  *picture = std::move(upright);
}

}  // namespace

// The log level is global to the process, so one call before the first picture is enough.
void StartPictureDecoding() { av_log_set_level(AV_LOG_QUIET); }

bool DecodePicture(const std::string& hostPath, RgbaPicture* picture, std::string* reason) {
  // Only regular files: a pipe or a device could keep the decoder waiting
  // or reading for ever.
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    *reason = S_ISDIR(status.st_mode) ? "a folder, not a picture file" : "not a regular file";
    return false;
  }
  FrameHandle frame;
  if (!DecodeFirstFrame(hostPath, &frame, reason) || !ToRgba(*frame, picture, reason)) return false;
  LayOverBlack(picture);
  MakeUpright(Orientation(*frame), picture);
  return true;
}
