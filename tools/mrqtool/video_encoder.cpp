#include "tools/mrqtool/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "platform/dos/file_replace.h"

namespace {

// Rows that share an extension differ in the last flag, lossless. Order matters: VideoFormatOf
// falls back to the first row with the extension when no row has the wanted flag.
const VideoFormat Formats[] = {
    {".mp4", "mp4", "libx264", "H.264 in MP4", false},
    {".mp4", "mp4", "libx264rgb", "lossless H.264 (RGB) in MP4", true},
    {".webm", "webm", "libvpx-vp9", "VP9 in WebM", false},
    {".gif", "gif", "gif", "GIF", true},
    {".apng", "apng", "apng", "animated PNG", true},
    {".mkv", "matroska", "ffv1", "FFV1 in Matroska", true},
};

// The pixel formats each encoder is fed, best first: 4:2:0 for the lossy
// codecs (what every player shows), RGB or the palette for the lossless.
const AVPixelFormat* PreferredPixelFormats(const char* codec) {
  static const AVPixelFormat yuv[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
  static const AVPixelFormat rgb[] = {AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR0, AV_PIX_FMT_NONE};
  static const AVPixelFormat palette[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
  static const AVPixelFormat planarRgb[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_GBRP, AV_PIX_FMT_NONE};
  if (std::strcmp(codec, "libx264") == 0 || std::strcmp(codec, "libvpx-vp9") == 0) return yuv;
  if (std::strcmp(codec, "gif") == 0) return palette;
  if (std::strcmp(codec, "ffv1") == 0) return planarRgb;
  return rgb;
}

struct Encoder {
  VideoSettings settings;
  FileReplacement file;       // the fresh file beside the output
  int ticksPerSecond = 60;
  int64_t longestFrame = 0;   // ticks a frame may last in this container
  int screenWidth = 0, screenHeight = 0;
  int width = 0, height = 0;
  std::vector<int> sourceRows;     // screen row of each output row
  std::vector<int> sourceColumns;  // screen column of each output column
  AVFormatContext* container = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;   // in the encoder's pixel format
  AVPacket* packet = nullptr;
  std::map<int64_t, int64_t> durations;  // ticks each frame in the encoder lasts, by its start
  VideoScreen last;           // the screen the frame holds
  int64_t lastStart = 0, lastDuration = 0;
  uint64_t framesEncoded = 0;
  uint64_t bytesWritten = 0;
};

Encoder encoder;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void Release() {
  av_frame_free(&encoder.frame);
  av_packet_free(&encoder.packet);
  avcodec_free_context(&encoder.codec);
  if (encoder.container != nullptr) {
    if (encoder.container->pb != nullptr) avio_closep(&encoder.container->pb);
    avformat_free_context(encoder.container);
  }
  encoder.container = nullptr;
  encoder.stream = nullptr;
  encoder.last = VideoScreen{};
}

// The outer loop runs over our preferences, so our order decides and not the encoder's.
// AV_PIX_FMT_NONE means the two lists share nothing.
AVPixelFormat ChoosePixelFormat(const AVCodec* codec) {
  for (const AVPixelFormat* wanted = PreferredPixelFormats(codec->name); *wanted != AV_PIX_FMT_NONE; ++wanted) {
    // A null list means the encoder does not say what it takes, so the first preference is tried
    // and avcodec_open2 gets to refuse it.
    if (codec->pix_fmts == nullptr) return *wanted;
    for (const AVPixelFormat* offered = codec->pix_fmts; *offered != AV_PIX_FMT_NONE; ++offered) {
      if (*offered == *wanted) return *wanted;
    }
  }
  return AV_PIX_FMT_NONE;
}

// hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 16 cores give
// 8.
int EncoderThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Settings of each codec: quality well above what the eye tells apart for
// the lossy ones, exact for the lossless ones, at a speed above real time.
void ConfigureCodec(AVCodecContext* context) {
  const char* name = context->codec->name;
  if (std::strcmp(name, "libx264") == 0) {
    // superfast: an export of the demo at scale 2 above 30 times real time;
    // four threads: each more holds several frames of the encoder's own.
    av_opt_set(context->priv_data, "preset", "superfast", 0);
    av_opt_set(context->priv_data, "crf", "16", 0);
    context->thread_count = std::min(context->thread_count, 4);
  } else if (std::strcmp(name, "libx264rgb") == 0) {
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "qp", "0", 0);
  } else if (std::strcmp(name, "libvpx-vp9") == 0) {
    context->bit_rate = 0;
    av_opt_set(context->priv_data, "crf", "24", 0);
    av_opt_set(context->priv_data, "deadline", "realtime", 0);
    av_opt_set(context->priv_data, "cpu-used", "8", 0);
    av_opt_set(context->priv_data, "row-mt", "1", 0);
    av_opt_set(context->priv_data, "tile-columns", "2", 0);
    av_opt_set(context->priv_data, "lag-in-frames", "0", 0);  // no frames held back for looking ahead
  } else if (std::strcmp(name, "gif") == 0) {
    // Only the changed rectangle of each frame, without a transparent
    // colour, which would take one of the palette's entries.
    av_opt_set(context->priv_data, "gifflags", "+offsetting-transdiff", 0);
  } else if (std::strcmp(name, "apng") == 0) {
    // The encoder compresses each frame several ways to find the smallest:
    // a quick zlib level keeps that above real time.
    context->compression_level = 2;
  } else if (std::strcmp(name, "ffv1") == 0) {
    context->level = 3;  // slices, coded in parallel
    context->thread_type = FF_THREAD_SLICE;  // frame threads would each hold a copy of the frame    av_opt_set(context->priv_data, "slices", "12", 0);
    av_opt_set(context->priv_data, "slicecrc", "1", 0);
  }
  if (context->pix_fmt == AV_PIX_FMT_YUV420P) {
    // The screen's RGB in BT.709's limited range, and said so in the stream.
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_IEC61966_2_1;
    context->color_range = AVCOL_RANGE_MPEG;
  }
}

// The longest frame, in ticks, whose time the container keeps exactly: a GIF
// counts a frame's time in 16 bits of hundredths, an animated PNG as a
// fraction of two 16-bit numbers.
int64_t LongestFrame(const VideoSettings& settings, int ticksPerSecond) {
  if (settings.constantRate) return 1;
  if (std::strcmp(settings.format->muxer, "gif") == 0) return int64_t{65535} * ticksPerSecond / 100 - 1;
  if (std::strcmp(settings.format->muxer, "apng") == 0) return 65535;
  return INT64_MAX;
}

bool Fail(std::string* reason, const std::string& text) {
  *reason = text;
  Release();
  AbandonFileReplacement(&encoder.file);
  return false;
}

// The packets the encoder has ready, into the container, each with the time
// its frame lasts.
bool WritePackets(std::string* reason) {
  for (;;) {
    int result = avcodec_receive_packet(encoder.codec, encoder.packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
    const auto duration = encoder.durations.find(encoder.packet->pts);
    if (duration != encoder.durations.end()) {
      encoder.packet->duration = duration->second;
      encoder.durations.erase(duration);
    }
    av_packet_rescale_ts(encoder.packet, encoder.codec->time_base, encoder.stream->time_base);
    encoder.packet->stream_index = encoder.stream->index;
    result = av_interleaved_write_frame(encoder.container, encoder.packet);
    if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  }
}

// The palette index each screen colour is written with: the first of equal
// colours. The GIF encoder keeps one entry per colour and gives a pixel of
// a second entry of the same colour the wrong one.
void UniqueIndices(const ScreenColours& colours, uint8_t index[16]) {
  // If colours 0 and 5 are equal, index[5] becomes 0 and entry 5 goes unused. An index that maps
  // to itself is the first of its colour.
  for (int i = 0; i < 16; ++i) {
    index[i] = static_cast<uint8_t>(i);
    for (int j = 0; j < i; ++j) {
      if (std::memcmp(colours.rgb[i], colours.rgb[j], 3) == 0) {
        index[i] = static_cast<uint8_t>(j);
        break;
      }
    }
  }
}

// The scaled screen into a frame of packed pixels (a palette index, RGB24 or
// BGR0), each output row from its screen row.
void FillPackedFrame(AVFrame* target, const std::vector<uint8_t>& values, const ScreenColours& colours) {
  uint8_t pixel[16][4] = {};
  int bytesPerPixel = 3;
  uint8_t index[16];
  UniqueIndices(colours, index);
  for (int i = 0; i < 16; ++i) {
    const uint8_t* rgb = colours.rgb[i];
    if (target->format == AV_PIX_FMT_PAL8) {
      bytesPerPixel = 1;
      pixel[i][0] = index[i];
    } else if (target->format == AV_PIX_FMT_BGR0) {
      bytesPerPixel = 4;
      pixel[i][0] = rgb[2], pixel[i][1] = rgb[1], pixel[i][2] = rgb[0];
    } else {
      pixel[i][0] = rgb[0], pixel[i][1] = rgb[1], pixel[i][2] = rgb[2];
    }
  }
  const int scale = encoder.settings.scale;
  const size_t rowBytes = static_cast<size_t>(encoder.width) * bytesPerPixel;
  for (int y = 0; y < encoder.height; ++y) {
    uint8_t* out = target->data[0] + static_cast<ptrdiff_t>(y) * target->linesize[0];
    if (y > 0 && encoder.sourceRows[y] == encoder.sourceRows[y - 1]) {
      std::memcpy(out, out - target->linesize[0], rowBytes);
      continue;
    }
    const uint8_t* in = values.data() + static_cast<size_t>(encoder.sourceRows[y]) * encoder.screenWidth;
    for (int x = 0; x < encoder.screenWidth; ++x) {
      const uint8_t* value = pixel[in[x] & 0x0F];
      for (int copy = 0; copy < scale; ++copy, out += bytesPerPixel) std::memcpy(out, value, static_cast<size_t>(bytesPerPixel));
    }
  }
  if (target->format == AV_PIX_FMT_PAL8) {
    // Entries no pixel uses get colours no screen shows (a red level of 1),
    // each its own.
    uint32_t* palette = reinterpret_cast<uint32_t*>(target->data[1]);
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF010000u | static_cast<uint32_t>(i) << 8;
    for (int i = 0; i < 16; ++i) {
      if (index[i] != i) continue;
      palette[i] = 0xFF000000u | uint32_t{colours.rgb[i][0]} << 16 | uint32_t{colours.rgb[i][1]} << 8 |
                   colours.rgb[i][2];
    }
  }
}

// The scaled screen into a 4:2:0 frame in BT.709's limited range: each
// colour's Y, Cb and Cr once, the chroma of a 2 x 2 block the mean of its
// four pixels'.
void FillYuvFrame(AVFrame* target, const std::vector<uint8_t>& values, const ScreenColours& colours) {
  uint8_t luma[16];
  int blue[16], red[16];  // chroma times 256, offset included
  for (int i = 0; i < 16; ++i) {
    const double r = colours.rgb[i][0], g = colours.rgb[i][1], b = colours.rgb[i][2];
    luma[i] = static_cast<uint8_t>(std::lround(16 + 219.0 / 255 * (0.2126 * r + 0.7152 * g + 0.0722 * b)));
    blue[i] = static_cast<int>(std::lround(256 * (128 + 224.0 / 255 * (-0.1146 * r - 0.3854 * g + 0.5 * b))));
    red[i] = static_cast<int>(std::lround(256 * (128 + 224.0 / 255 * (0.5 * r - 0.4542 * g - 0.0458 * b))));
  }
  const int scale = encoder.settings.scale;
  for (int y = 0; y < encoder.height; ++y) {
    uint8_t* out = target->data[0] + static_cast<ptrdiff_t>(y) * target->linesize[0];
    if (y > 0 && encoder.sourceRows[y] == encoder.sourceRows[y - 1]) {
      std::memcpy(out, out - target->linesize[0], static_cast<size_t>(encoder.width));
      continue;
    }
    const uint8_t* in = values.data() + static_cast<size_t>(encoder.sourceRows[y]) * encoder.screenWidth;
    for (int x = 0; x < encoder.screenWidth; ++x) {
      std::memset(out, luma[in[x] & 0x0F], static_cast<size_t>(scale));
      out += scale;
    }
  }
  for (int y = 0; y < encoder.height / 2; ++y) {
    const uint8_t* top = values.data() + static_cast<size_t>(encoder.sourceRows[2 * y]) * encoder.screenWidth;
    const uint8_t* bottom = values.data() + static_cast<size_t>(encoder.sourceRows[2 * y + 1]) * encoder.screenWidth;
    uint8_t* cb = target->data[1] + static_cast<ptrdiff_t>(y) * target->linesize[1];
    uint8_t* cr = target->data[2] + static_cast<ptrdiff_t>(y) * target->linesize[2];
    for (int x = 0; x < encoder.width / 2; ++x) {
      const int left = encoder.sourceColumns[2 * x], right = encoder.sourceColumns[2 * x + 1];
      const int a = top[left] & 0x0F, b = top[right] & 0x0F, c = bottom[left] & 0x0F, d = bottom[right] & 0x0F;
      cb[x] = static_cast<uint8_t>((blue[a] + blue[b] + blue[c] + blue[d] + 512) >> 10);
      cr[x] = static_cast<uint8_t>((red[a] + red[b] + red[c] + red[d] + 512) >> 10);
    }
  }
}

bool SameScreen(const VideoScreen& a, const VideoScreen& b) {
  return a.values != nullptr && a.values == b.values && std::memcmp(&a.colours, &b.colours, sizeof a.colours) == 0;
}

// One frame into the encoder, from tick start for duration ticks.
bool SendFrame(int64_t start, int64_t duration, std::string* reason) {
  encoder.frame->pts = start;
  encoder.durations[start] = duration;
  encoder.lastStart = start;
  encoder.lastDuration = duration;
  ++encoder.framesEncoded;
  const int result = avcodec_send_frame(encoder.codec, encoder.frame);
  if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
  return WritePackets(reason);
}

// The time the last frame lasts, where the container takes it from an option
// rather than from the packet: GIF in hundredths, animated PNG in seconds.
void SetLastFrameTime() {
  const AVRational tick{1, encoder.ticksPerSecond};
  const int64_t end = encoder.lastStart + encoder.lastDuration;
  if (std::strcmp(encoder.settings.format->muxer, "gif") == 0) {
    const AVRational hundredths{1, 100};
    const int64_t delay = av_rescale_q(end, tick, hundredths) - av_rescale_q(encoder.lastStart, tick, hundredths);
    av_opt_set_int(encoder.container->priv_data, "final_delay", std::clamp<int64_t>(delay, 0, 65535), 0);
  } else if (std::strcmp(encoder.settings.format->muxer, "apng") == 0) {
    AVRational delay;
    av_reduce(&delay.num, &delay.den, encoder.lastDuration, encoder.ticksPerSecond, 65535);
    av_opt_set_q(encoder.container->priv_data, "final_delay", delay, 0);
  }
}

}  // namespace

// Null means the path has no known extension. The result points into the static table, so it stays
// valid for the whole run.
const VideoFormat* VideoFormatOf(const std::string& path, bool lossless) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder, as in "clips.d/intro".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const VideoFormat* found = nullptr;
  for (const VideoFormat& format : Formats) {
    if (extension != format.extension) continue;
    // The first match is taken provisionally and replaced by a row with the wanted flag. ".mp4"
    // with lossless gives libx264rgb, while ".webm" with lossless still gives VP9, so callers
    // should look at the result's own flag.
    if (found == nullptr || format.lossless == lossless) found = &format;
  }
  return found;
}

// Extensions in table order, each once: ".mp4, .webm, .gif, .apng, .mkv".
std::string VideoExtensions() {
  std::string list;
  for (const VideoFormat& format : Formats) {
    if (list.find(format.extension) != std::string::npos) continue;
    list += (list.empty() ? "" : ", ") + std::string(format.extension);
  }
  return list;
}

int VideoWidth(int screenWidth, int scale) { return screenWidth * scale; }
// The height does not depend on the screen's: rows are repeated to fill 480 lines times the scale.
int VideoHeight(int scale) { return 480 * scale; }
// Integer division rounds down, so the result stays below screenHeight. With 200 screen rows at
// scale 1, output rows 0 to 2 show row 0, rows 3 and 4 show row 1, and row 479 shows row 199.
int VideoSourceRow(int outputRow, int screenHeight, int scale) { return outputRow * screenHeight / (480 * scale); }

int VideoTicksPerSecond(const VideoSettings& settings) {
  if (!settings.constantRate && std::strcmp(settings.format->muxer, "gif") == 0) {
    return std::min(settings.framesPerSecond, 50);
  }
  return settings.framesPerSecond;
}

bool OpenVideo(const VideoSettings& settings, int screenWidth, int screenHeight, std::string* reason) {
  Release();
  // The libraries' own notes stay out of the command's output; errors come
  // back as results.
  av_log_set_level(AV_LOG_QUIET);
  encoder = Encoder{};
  encoder.settings = settings;
  encoder.ticksPerSecond = VideoTicksPerSecond(settings);
  encoder.longestFrame = LongestFrame(settings, encoder.ticksPerSecond);
  encoder.screenWidth = screenWidth;
  encoder.screenHeight = screenHeight;
  encoder.width = VideoWidth(screenWidth, settings.scale);
  encoder.height = VideoHeight(settings.scale);
  for (int y = 0; y < encoder.height; ++y) encoder.sourceRows.push_back(VideoSourceRow(y, screenHeight, settings.scale));
  for (int x = 0; x < encoder.width; ++x) encoder.sourceColumns.push_back(x / settings.scale);

  const VideoFormat& format = *settings.format;
  const AVCodec* codec = avcodec_find_encoder_by_name(format.codec);
  if (codec == nullptr) return Fail(reason, std::string("this FFmpeg has no ") + format.codec + " encoder");
  const AVOutputFormat* muxer = av_guess_format(format.muxer, nullptr, nullptr);
  if (muxer == nullptr) return Fail(reason, std::string("this FFmpeg has no ") + format.muxer + " container");
  const AVPixelFormat pixelFormat = ChoosePixelFormat(codec);
  if (pixelFormat == AV_PIX_FMT_NONE) return Fail(reason, std::string(format.codec) + " takes no pixel format for it");
  const int error = BeginFileReplacement(settings.path, &encoder.file);
  if (error != 0) {
    *reason = std::string("cannot be written: ") + std::strerror(error);
    return false;
  }

  // The container writes (and, for MP4's index at the front, reads back)
  // the fresh file through its descriptor, never again through a name that
  // someone else could change in between. "file:" keeps the name from being
  // taken for another protocol.
  const std::string url = "file:/proc/self/fd/" + std::to_string(encoder.file.descriptor);
  int result = avformat_alloc_output_context2(&encoder.container, muxer, nullptr, url.c_str());
  if (result < 0) return Fail(reason, "no container: " + ErrorText(result));
  encoder.codec = avcodec_alloc_context3(codec);
  encoder.stream = avformat_new_stream(encoder.container, nullptr);
  encoder.frame = av_frame_alloc();
  encoder.packet = av_packet_alloc();
  if (encoder.codec == nullptr || encoder.stream == nullptr || encoder.frame == nullptr || encoder.packet == nullptr) {
    return Fail(reason, "out of memory");
  }
  AVCodecContext* context = encoder.codec;
  context->width = encoder.width;
  context->height = encoder.height;
  context->pix_fmt = pixelFormat;
  context->time_base = AVRational{1, encoder.ticksPerSecond};
  context->framerate = AVRational{encoder.ticksPerSecond, 1};
  context->sample_aspect_ratio = AVRational{1, 1};
  context->gop_size = settings.framesPerSecond * 4;
  context->thread_count = EncoderThreads();
  ConfigureCodec(context);
  if (muxer->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(context, codec, nullptr);
  if (result < 0) return Fail(reason, std::string(format.codec) + " cannot start: " + ErrorText(result));
  result = avcodec_parameters_from_context(encoder.stream->codecpar, context);
  if (result < 0) return Fail(reason, "stream parameters: " + ErrorText(result));
  encoder.stream->time_base = context->time_base;
  encoder.stream->avg_frame_rate = context->framerate;
  encoder.stream->sample_aspect_ratio = context->sample_aspect_ratio;

  encoder.frame->format = pixelFormat;
  encoder.frame->width = encoder.width;
  encoder.frame->height = encoder.height;
  if (av_frame_get_buffer(encoder.frame, 0) < 0) return Fail(reason, "out of memory");

  AVDictionary* options = nullptr;
  if (std::strcmp(format.muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  result = avio_open2(&encoder.container->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
  if (result >= 0) result = avformat_write_header(encoder.container, &options);
  av_dict_free(&options);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  return true;
}

bool EncodeVideoFrame(const VideoFrame& frame, std::string* reason) {
  if (encoder.codec == nullptr) return Fail(reason, "no video is open");
  // A frame the encoder still holds is copied here, so its pixels stay.
  if (av_frame_make_writable(encoder.frame) < 0) return Fail(reason, "out of memory");
  if (!SameScreen(frame.screen, encoder.last)) {
    if (encoder.frame->format == AV_PIX_FMT_YUV420P) {
      FillYuvFrame(encoder.frame, *frame.screen.values, frame.screen.colours);
    } else {
      FillPackedFrame(encoder.frame, *frame.screen.values, frame.screen.colours);
    }
    encoder.last = frame.screen;
  }
  return SendFrame(frame.start, frame.duration, reason);
}

int64_t LongestVideoFrame() { return encoder.longestFrame; }

bool CloseVideo(std::string* reason) {
  if (encoder.codec == nullptr) return Fail(reason, "no video is open");
  int result = avcodec_send_frame(encoder.codec, nullptr);
  if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
  if (!WritePackets(reason)) return false;
  SetLastFrameTime();
  result = av_write_trailer(encoder.container);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  result = avio_closep(&encoder.container->pb);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  struct stat info;
  if (fstat(encoder.file.descriptor, &info) == 0) encoder.bytesWritten = static_cast<uint64_t>(info.st_size);
  const int error = FinishFileReplacement(&encoder.file);
  if (error != 0) {
    // A hard-linked file rewritten in place only partly: the whole video is
    // in the fresh file, which stays.
    const std::string kept = encoder.file.temporary;
    encoder.file.temporary.clear();
    Fail(reason, std::string("cannot be put in place: ") + std::strerror(error));
    if (!kept.empty()) *reason += "; the whole video is in " + kept;
    return false;
  }
  Release();
  return true;
}

// Drops the open video and its temporary file. With no video open it does nothing harmful: the
// pointers are null and the path is empty.
void AbandonVideo() {
  std::string ignored;
  Fail(&ignored, "");
}

uint64_t VideoFramesEncoded() { return encoder.framesEncoded; }
double VideoSeconds() {
  return static_cast<double>(encoder.lastStart + encoder.lastDuration) / encoder.ticksPerSecond;
}
uint64_t VideoBytesWritten() { return encoder.bytesWritten; }
