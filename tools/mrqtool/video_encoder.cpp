/*
 * Turns a sequence of 16-colour screens into a video file through FFmpeg. One video is open at a
 * time, and its state sits in a single file-wide object: OpenVideo builds it, EncodeVideoFrame
 * feeds it one frame period per call, and CloseVideo drains the encoder and finishes the file. A
 * screen goes from colour values to RGB24 or palette pixels, through a converter if the encoder
 * wants another layout, then to the encoder and the container. Output collects under a temporary
 * name and is renamed to the requested path at the end, so a failure leaves no half-written video
 * there.
 */
#include "tools/mrqtool/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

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

// The fields fall into two groups: the FFmpeg objects, which Release frees, and the plain values
// such as nextPts and bytesWritten, which outlive it so that the totals can be read after closing.
struct Encoder {
  VideoSettings settings;
  std::string temporaryPath;  // where the file is written until it is complete
  int screenWidth = 0, screenHeight = 0;
  int width = 0, height = 0;
  std::vector<int> sourceRows;  // screen row of each output row
  // Owns the stream, and holds the output file handle in pb. A non-null codec is what marks a
  // video as open.
  AVFormatContext* container = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;      // in the encoder's pixel format
  AVFrame* rgbFrame = nullptr;   // RGB24 when the encoder takes another format
  SwsContext* converter = nullptr;
  AVPacket* packet = nullptr;
  // In units of one frame period, so it is also the number of frames submitted so far.
  int64_t nextPts = 0;
  uint64_t bytesWritten = 0;
};

Encoder encoder;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Can run at any stage of opening and more than once, because null pointers are skipped or
// accepted. The temporary path is kept, since Fail still needs it.
void Release() {
  if (encoder.converter != nullptr) sws_freeContext(encoder.converter);
  av_frame_free(&encoder.frame);
  av_frame_free(&encoder.rgbFrame);
  av_packet_free(&encoder.packet);
  avcodec_free_context(&encoder.codec);
  if (encoder.container != nullptr) {
    // The handle is a field of the container, so it has to be closed before the container is
    // freed.
    if (encoder.container->pb != nullptr) avio_closep(&encoder.container->pb);
    avformat_free_context(encoder.container);
  }
  // The av_*_free calls above null their own pointers; these three have to be cleared by hand. The
  // stream was freed with its container.
  encoder.converter = nullptr;
  encoder.container = nullptr;
  encoder.stream = nullptr;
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
  // Has to run after pix_fmt is set, which the colour tags below depend on, and before
  // avcodec_open2, which reads these options.
  const char* name = context->codec->name;
  if (std::strcmp(name, "libx264") == 0) {
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "crf", "16", 0);
  } else if (std::strcmp(name, "libx264rgb") == 0) {
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "qp", "0", 0);
  } else if (std::strcmp(name, "libvpx-vp9") == 0) {
    // With libvpx, crf means constant quality only when the bit rate is 0; otherwise the rate acts
    // as a cap.
    context->bit_rate = 0;
    av_opt_set(context->priv_data, "crf", "24", 0);
    av_opt_set(context->priv_data, "deadline", "realtime", 0);
    av_opt_set(context->priv_data, "cpu-used", "8", 0);
    av_opt_set(context->priv_data, "row-mt", "1", 0);
    av_opt_set(context->priv_data, "tile-columns", "2", 0);
  } else if (std::strcmp(name, "gif") == 0) {
    // Only the changed rectangle of each frame, without a transparent
    // colour, which would take one of the palette's entries.
    av_opt_set(context->priv_data, "gifflags", "+offsetting-transdiff", 0);
  } else if (std::strcmp(name, "ffv1") == 0) {
    context->level = 3;  // slices, coded in parallel
    av_opt_set(context->priv_data, "slices", "12", 0);
    av_opt_set(context->priv_data, "slicecrc", "1", 0);
  }
  // These tags only describe the pixels. The converter set up in OpenVideo does the matching RGB
  // to BT.709 conversion, so the two must change together.
  if (context->pix_fmt == AV_PIX_FMT_YUV420P) {
    // The screen's RGB in BT.709's limited range, and said so in the stream.
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_IEC61966_2_1;
    context->color_range = AVCOL_RANGE_MPEG;
  }
}

// Common exit for errors: it returns false so that callers can write "return Fail(...)".
// Afterwards no video is open, and reason must not be null.
bool Fail(std::string* reason, const std::string& text) {
  *reason = text;
  // Closes the output file before it is unlinked. Clearing the path afterwards keeps a second Fail
  // from unlinking that name again.
  Release();
  if (!encoder.temporaryPath.empty()) unlink(encoder.temporaryPath.c_str());
  encoder.temporaryPath.clear();
  return false;
}

// A new file beside path, private until it is complete.
bool CreateTemporaryFile(const std::string& path, std::string* reason) {
  const size_t slash = path.rfind('/');
  // The folder is that of the final file, so the closing rename stays within one file system.
  // "out/a.mp4" gives "out/.a.mp4.XXXXXX", "a.mp4" gives "./.a.mp4.XXXXXX", and a slash at
  // position 0 keeps "/" as the folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  // mkstemp replaces the X's inside pattern and creates the file, readable by its owner only. The
  // descriptor is not needed, as FFmpeg opens the file again by name.
  const int file = mkstemp(pattern.data());
  if (file < 0) {
    *reason = std::string("cannot be created: ") + std::strerror(errno);
    return false;
  }
  close(file);
  encoder.temporaryPath = pattern;
  return true;
}

// The packets the encoder has ready, into the container.
bool WritePackets(std::string* reason) {
  for (;;) {
    int result = avcodec_receive_packet(encoder.codec, encoder.packet);
    // EAGAIN means the encoder wants more frames first, EOF that it has been drained after the
    // null frame from CloseVideo. Both end the loop normally, and one frame may yield no packet or
    // several.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
    encoder.packet->duration = 1;  // every frame lasts one frame period
    // Writing the header may change the stream's time base. At 25 frames per second and a stream
    // base of 1/1000, pts 3 becomes 120 and the duration of 1 becomes 40, which is why the
    // duration is set first.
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

// The scaled screen into frame: palette indices (with the palette) for a
// PAL8 frame, else RGB24.
void FillFrame(AVFrame* target, const std::vector<uint8_t>& values, const ScreenColours& colours) {
  // values holds one byte per screen pixel, row after row without padding, and must cover every
  // row named in sourceRows.
  const int scale = encoder.settings.scale;
  const bool indexed = target->format == AV_PIX_FMT_PAL8;
  const int bytesPerPixel = indexed ? 1 : 3;
  uint8_t index[16];
  UniqueIndices(colours, index);
  for (int y = 0; y < encoder.height; ++y) {
    // FFmpeg may pad rows, so each one is found through linesize and not through the width.
    uint8_t* out = target->data[0] + static_cast<ptrdiff_t>(y) * target->linesize[0];
    // Output rows taken from the same screen row are copied from the row above, already scaled.
    if (y > 0 && encoder.sourceRows[y] == encoder.sourceRows[y - 1]) {
      std::memcpy(out, out - target->linesize[0], static_cast<size_t>(encoder.width) * bytesPerPixel);
      continue;
    }
    const uint8_t* in = values.data() + static_cast<size_t>(encoder.sourceRows[y]) * encoder.screenWidth;
    for (int x = 0; x < encoder.screenWidth; ++x) {
      // The mask keeps the value within the 16 entries of index and colours.rgb.
      const uint8_t value = in[x] & 0x0F;
      for (int copy = 0; copy < scale; ++copy) {
        if (indexed) {
          *out++ = index[value];
        } else {
          std::memcpy(out, colours.rgb[value], 3);
          out += 3;
        }
      }
    }
  }
  if (indexed) {
    // Entries no pixel uses get colours no screen shows (a red level of 1),
    // each its own.
    uint32_t* palette = reinterpret_cast<uint32_t*>(target->data[1]);
    // Each entry is alpha, red, green, blue from the top byte down: entry 20 becomes 0xFF011400,
    // and the green byte makes each one different.
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF010000u | static_cast<uint32_t>(i) << 8;
    for (int i = 0; i < 16; ++i) {
      // A duplicate colour keeps its filler entry, so no two palette entries are equal. Colour
      // (170, 0, 85) is stored as 0xFFAA0055.
      if (index[i] != i) continue;
      palette[i] = 0xFF000000u | uint32_t{colours.rgb[i][0]} << 16 | uint32_t{colours.rgb[i][1]} << 8 |
                   colours.rgb[i][2];
    }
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

// settings.format must not be null, and scale and framesPerSecond must be at least 1. On false,
// reason is set and no video is open.
bool OpenVideo(const VideoSettings& settings, int screenWidth, int screenHeight, std::string* reason) {
  Release();
  // The libraries' own notes stay out of the command's output; errors come
  // back as results.
  av_log_set_level(AV_LOG_QUIET);
  // Comes after Release, since overwriting the pointers first would leak what they own. It also
  // sets the frame and byte totals back to 0.
  encoder = Encoder{};
  encoder.settings = settings;
  encoder.screenWidth = screenWidth;
  encoder.screenHeight = screenHeight;
  encoder.width = VideoWidth(screenWidth, settings.scale);
  encoder.height = VideoHeight(settings.scale);
  for (int y = 0; y < encoder.height; ++y) encoder.sourceRows.push_back(VideoSourceRow(y, screenHeight, settings.scale));

  const VideoFormat& format = *settings.format;
  const AVCodec* codec = avcodec_find_encoder_by_name(format.codec);
  if (codec == nullptr) return Fail(reason, std::string("this FFmpeg has no ") + format.codec + " encoder");
  const AVOutputFormat* muxer = av_guess_format(format.muxer, nullptr, nullptr);
  if (muxer == nullptr) return Fail(reason, std::string("this FFmpeg has no ") + format.muxer + " container");
  // Encoder, muxer and pixel format are settled before the temporary file is made, so an
  // unsupported choice never touches the disk.
  const AVPixelFormat pixelFormat = ChoosePixelFormat(codec);
  if (pixelFormat == AV_PIX_FMT_NONE) return Fail(reason, std::string(format.codec) + " takes no pixel format for it");
  if (!CreateTemporaryFile(settings.path, reason)) return false;

  // "file:" keeps a name with a colon from being taken for another protocol.
  const std::string url = "file:" + encoder.temporaryPath;
  // The muxer is passed explicitly because the temporary name no longer ends in the video's
  // extension.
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
  context->time_base = AVRational{1, settings.framesPerSecond};
  context->framerate = AVRational{settings.framesPerSecond, 1};
  context->sample_aspect_ratio = AVRational{1, 1};
  // At most four seconds between key frames, 100 frames at 25 per second, which bounds how far a
  // player must decode after a seek.
  context->gop_size = settings.framesPerSecond * 4;
  context->thread_count = EncoderThreads();
  ConfigureCodec(context);
  // Such containers keep the codec's headers in the file header and not in the packets. The
  // encoder must know before it is opened, and the parameters are copied to the stream only after
  // that.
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
  // FillFrame can write PAL8 and RGB24 straight into the encoder's frame. Other formats need an
  // RGB24 frame in between and a converter of the same size.
  if (pixelFormat != AV_PIX_FMT_PAL8 && pixelFormat != AV_PIX_FMT_RGB24) {
    encoder.rgbFrame = av_frame_alloc();
    if (encoder.rgbFrame == nullptr) return Fail(reason, "out of memory");
    encoder.rgbFrame->format = AV_PIX_FMT_RGB24;
    encoder.rgbFrame->width = encoder.width;
    encoder.rgbFrame->height = encoder.height;
    if (av_frame_get_buffer(encoder.rgbFrame, 0) < 0) return Fail(reason, "out of memory");
    encoder.converter = sws_getContext(encoder.width, encoder.height, AV_PIX_FMT_RGB24, encoder.width, encoder.height,
                                       pixelFormat, SWS_AREA, nullptr, nullptr,
                                       nullptr);
    if (encoder.converter == nullptr) return Fail(reason, "no conversion to the encoder's pixel format");
    if (pixelFormat == AV_PIX_FMT_YUV420P) {
      // Full-range RGB in, limited-range BT.709 out, matching the tags set in ConfigureCodec;
      // brightness, contrast and saturation stay neutral.
      sws_setColorspaceDetails(encoder.converter, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
  }

  AVDictionary* options = nullptr;
  // Moves the MP4 index to the front of the file when the trailer is written, so playback can
  // start before the whole file has arrived.
  if (std::strcmp(format.muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  result = avio_open2(&encoder.container->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
  if (result >= 0) result = avformat_write_header(encoder.container, &options);
  // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  return true;
}

// Each call adds one frame period, even for an unchanged screen. With sameAsLast, values and
// colours are not read, except on the first frame, when there is no earlier picture to reuse.
bool EncodeVideoFrame(const std::vector<uint8_t>& values, const ScreenColours& colours, bool sameAsLast,
                      std::string* reason) {
  if (encoder.codec == nullptr) return Fail(reason, "no video is open");
  // A frame the encoder still holds is copied here, so its pixels stay.
  if (av_frame_make_writable(encoder.frame) < 0) return Fail(reason, "out of memory");
  if (sameAsLast && encoder.nextPts > 0) {
    // The frame holds this screen already.
  } else if (encoder.converter != nullptr) {
    // rgbFrame is never handed to the encoder, so it can be overwritten without a writability
    // check.
    FillFrame(encoder.rgbFrame, values, colours);
    sws_scale(encoder.converter, encoder.rgbFrame->data, encoder.rgbFrame->linesize, 0, encoder.height,
              encoder.frame->data, encoder.frame->linesize);
  } else {
    FillFrame(encoder.frame, values, colours);
  }
  encoder.frame->pts = encoder.nextPts++;
  const int result = avcodec_send_frame(encoder.codec, encoder.frame);
  if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
  return WritePackets(reason);
}

bool CloseVideo(std::string* reason) {
  if (encoder.codec == nullptr) return Fail(reason, "no video is open");
  // A null frame tells the encoder that no more are coming, so it gives up the packets it was
  // holding back. They must be written before the trailer.
  int result = avcodec_send_frame(encoder.codec, nullptr);
  if (result < 0) return Fail(reason, "encoding failed: " + ErrorText(result));
  if (!WritePackets(reason)) return false;
  result = av_write_trailer(encoder.container);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  // Closed here and not left to Release, because flushing the last buffered bytes can fail and
  // that error has to be reported.
  result = avio_closep(&encoder.container->pb);
  if (result < 0) return Fail(reason, "cannot be written: " + ErrorText(result));
  // The finished file gets the mode a new file of the user gets.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(encoder.temporaryPath.c_str(), 0666 & ~mask);
  // Replaces an existing file of that name in one step; until then the old one stays untouched.
  if (rename(encoder.temporaryPath.c_str(), encoder.settings.path.c_str()) != 0) {
    return Fail(reason, std::string("cannot be put in place: ") + std::strerror(errno));
  }
  // The temporary name no longer exists, and an empty path keeps a later Fail or AbandonVideo from
  // unlinking anything.
  encoder.temporaryPath.clear();
  struct stat info;
  if (stat(encoder.settings.path.c_str(), &info) == 0) encoder.bytesWritten = static_cast<uint64_t>(info.st_size);
  Release();
  return true;
}

// Drops the open video and its temporary file. With no video open it does nothing harmful: the
// pointers are null and the path is empty.
void AbandonVideo() {
  std::string ignored;
  Fail(&ignored, "");
}

// Still readable after CloseVideo or AbandonVideo; the next OpenVideo resets it.
uint64_t VideoFramesEncoded() { return static_cast<uint64_t>(encoder.nextPts); }
// Stays 0 until CloseVideo has put the file in place and read its size.
uint64_t VideoBytesWritten() { return encoder.bytesWritten; }
