#include "tools/mrqtool/prepare_decoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// The still-picture demuxers that are tried, chosen by the file's content
// alone. Playlists, manifests, concatenation lists and containers are not
// among them: they would open the files they name.
constexpr const char* PictureDemuxers =
    "png_pipe,apng,jpeg_pipe,webp_pipe,gif,gif_pipe,bmp_pipe,tiff_pipe,pcx_pipe,pbm_pipe,pgm_pipe,ppm_pipe,"
    "pam_pipe,qoi_pipe,sgi_pipe,sunrast_pipe";

// The decoders of those formats; a stream of any other coding is refused.
constexpr AVCodecID PictureCodecs[] = {
    AV_CODEC_ID_PNG, AV_CODEC_ID_APNG, AV_CODEC_ID_MJPEG, AV_CODEC_ID_WEBP, AV_CODEC_ID_GIF,
    AV_CODEC_ID_BMP, AV_CODEC_ID_TIFF, AV_CODEC_ID_PCX,   AV_CODEC_ID_PBM,  AV_CODEC_ID_PGM,
    AV_CODEC_ID_PPM, AV_CODEC_ID_PAM,  AV_CODEC_ID_QOI,   AV_CODEC_ID_SGI,  AV_CODEC_ID_SUNRAST,
};

// The first message of error level that FFmpeg logged on this thread since
// the decode began: the decoders report damage they work around this way.
// Pictures are decoded on several threads at a time, each with its own.
thread_local std::string loggedError;

void KeepFirstError(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR || !loggedError.empty()) return;
  char text[256];
  std::vsnprintf(text, sizeof text, format, arguments);
  loggedError = text;
  while (!loggedError.empty() && (loggedError.back() == '\n' || loggedError.back() == ' ')) loggedError.pop_back();
  if (loggedError.empty()) loggedError = "error";
}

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
struct InputCloser {
  void operator()(AVIOContext* input) const {
    av_freep(&input->buffer);
    avio_context_free(&input);
  }
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;
using InputHandle = std::unique_ptr<AVIOContext, InputCloser>;

// The open picture file, closed when it goes.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) close(fd);
  }
};

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

std::string SizeRefusal(int64_t width, int64_t height) {
  return "the picture's size (" + std::to_string(width) + " x " + std::to_string(height) + ") is " +
         (width * height > MaxPicturePixels ? "over the limit of 100 million pixels" : "more than the decoder takes");
}

// The reason for a failed decode: the size when the decoder refused it
// (FFmpeg logs the size it checked, padded to its row alignment when the
// decoder already took the real size), otherwise what the decoder logged
// or returned.
std::string DamageReason(int error, const AVCodecContext& decoder) {
  unsigned width = 0, height = 0;
  if (std::sscanf(loggedError.c_str(), "Picture size %ux%u", &width, &height) == 2 && width <= INT_MAX &&
      height <= INT_MAX) {
    return decoder.width > 0 && decoder.height > 0 ? SizeRefusal(decoder.width, decoder.height)
                                                   : SizeRefusal(width, height);
  }
  if (error == AVERROR(ENOMEM)) return "not enough memory for the picture";
  if (error == AVERROR_PATCHWELCOME) {
    return "a coding that the decoder does not have" + (loggedError.empty() ? "" : " (" + loggedError + ")");
  }
  return "damaged picture data (" + (loggedError.empty() ? ErrorText(error) : loggedError) + ")";
}

int ReadFile(void* opaque, uint8_t* buffer, int size) {
  const int fd = static_cast<FileHandle*>(opaque)->fd;
  for (;;) {
    ssize_t got = read(fd, buffer, static_cast<size_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return AVERROR(errno);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  }
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  const int fd = static_cast<FileHandle*>(opaque)->fd;
  if (whence == AVSEEK_SIZE) {
    struct stat status;
    return fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
  }
  off_t at = lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

// The size of a picture that RefuseLargePictures turned down, or 0 x 0.
struct Refused {
  int width = 0, height = 0;
};

// The decoder's buffer for a frame, when the picture is within the limit:
// the size is checked here, from the header, before any pixel memory is
// taken.
int RefuseLargePictures(AVCodecContext* decoder, AVFrame* frame, int flags) {
  if (static_cast<int64_t>(frame->width) * frame->height > MaxPicturePixels) {
    auto* refused = static_cast<Refused*>(decoder->opaque);
    refused->width = frame->width;
    refused->height = frame->height;
    return AVERROR(EINVAL);
  }
  return avcodec_default_get_buffer2(decoder, frame, flags);
}

// Whether a TIFF's first picture is JPEG-compressed (compression 6 or 7).
// FFmpeg's TIFF decoder takes no JPEG tables from the file and, without
// a word, makes a black picture of such a file.
bool IsJpegTiff(const AVPacket& packet) {
  const uint8_t* data = packet.data;
  const size_t size = static_cast<size_t>(packet.size);
  if (size < 8 || (data[0] != 'I' && data[0] != 'M') || data[1] != data[0]) return false;
  const bool little = data[0] == 'I';
  auto number = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      uint32_t byte = data[at + static_cast<size_t>(i)];
      value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
    }
    return value;
  };
  const size_t directory = number(4, 4);
  if (directory > size - 2) return false;
  const size_t entries = number(directory, 2);
  for (size_t i = 0; i < entries && directory + 2 + 12 * (i + 1) <= size; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (number(entry, 2) == 259 && number(entry + 2, 2) == 3) {
      const uint32_t compression = number(entry + 8, 2);
      return compression == 6 || compression == 7;
    }
  }
  return false;
}

// Refuses every file that a demuxer would open besides the one given.
int OpenNothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// The first frame of the picture stream of the open file.
bool DecodeFirstFrame(FileHandle* file, FrameHandle* decoded, std::string* reason) {
  // FFmpeg reads the file through our descriptor and opens nothing by
  // name; the demuxer is chosen by content among the still-picture ones.
  constexpr int BufferSize = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
  InputHandle input(buffer == nullptr ? nullptr
                                      : avio_alloc_context(buffer, BufferSize, 0, file, ReadFile, nullptr, SeekFile));
  AVFormatContext* rawFormat = input ? avformat_alloc_context() : nullptr;
  if (rawFormat == nullptr) {
    if (!input) av_free(buffer);
    *reason = "out of memory";
    return false;
  }
  rawFormat->pb = input.get();
  rawFormat->io_open = OpenNothing;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", PictureDemuxers, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  int error = avformat_open_input(&rawFormat, "", nullptr, &options);
  av_dict_free(&options);
  if (error < 0) {
    *reason = error == AVERROR_INVALIDDATA || error == AVERROR(EINVAL) ? NotAPictureFormat
                                                                       : ErrorText(error);
    return false;
  }
  FormatHandle format(rawFormat);
  // No avformat_find_stream_info: it would decode a frame without any
  // limit on its size. A still picture's demuxer gives the coding, and the
  // decoder below reads the size from the header under the limit.
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) {
    *reason = "the file holds no picture that can be decoded";
    return false;
  }
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  if (std::find(std::begin(PictureCodecs), std::end(PictureCodecs), parameters->codec_id) == std::end(PictureCodecs)) {
    *reason = NotAPictureFormat;
    return false;
  }
  if (static_cast<int64_t>(parameters->width) * parameters->height > MaxPicturePixels) {
    *reason = SizeRefusal(parameters->width, parameters->height);
    return false;
  }
  CodecHandle decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) {
    *reason = "out of memory";
    return false;
  }
  // The decoder's own limit counts rows padded to its alignment (up to 63
  // pixels more), which would refuse a picture of exactly the limit; it is
  // set an eighth higher, and the exact limit is RefuseLargePictures's.
  decoder->max_pixels = MaxPicturePixels + MaxPicturePixels / 8;
  Refused refused;
  decoder->opaque = &refused;
  decoder->get_buffer2 = RefuseLargePictures;
  decoder->thread_count = 1;
  // Damage is reported, and stops the decoder where that is all it does;
  // the TIFF decoder would also stop at every tag it does not know, which
  // cameras and editors write all the time.
  decoder->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
  if (codec->id != AV_CODEC_ID_TIFF) decoder->err_recognition |= AV_EF_EXPLODE;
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
  loggedError.clear();
  bool flushing = false;
  for (;;) {
    error = avcodec_receive_frame(decoder.get(), frame.get());
    if (error == 0) break;
    if (error != AVERROR(EAGAIN) || flushing) break;
    error = av_read_frame(format.get(), packet.get());
    if (error < 0) {
      if (error != AVERROR_EOF) {
        *reason = "cannot read the file: " + ErrorText(error);
        return false;
      }
      flushing = true;
      avcodec_send_packet(decoder.get(), nullptr);
      continue;
    }
    if (packet->stream_index == stream && codec->id == AV_CODEC_ID_TIFF && IsJpegTiff(*packet)) {
      *reason = "a JPEG-compressed TIFF, a coding that the decoder does not have";
      return false;
    }
    if (packet->stream_index == stream) error = avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    if (error < 0 && error != AVERROR(EAGAIN)) break;
  }
  if (error != 0) {
    if (refused.width != 0) {
      *reason = SizeRefusal(refused.width, refused.height);
    } else if (error == AVERROR_EOF && loggedError.empty()) {
      *reason = "the file holds no complete picture";
    } else {
      *reason = DamageReason(error, *decoder);
    }
    return false;
  }
  // A frame the decoder patched up, or made despite errors it reported, is
  // not the picture.
  if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || !loggedError.empty()) {
    *reason = DamageReason(AVERROR_INVALIDDATA, *decoder);
    return false;
  }
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<int64_t>(frame->width) * frame->height > MaxPicturePixels) {
    *reason = "the picture is empty or too large (" + std::to_string(frame->width) + " x " +
              std::to_string(frame->height) + ")";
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

void StartPictureDecoding() {
  av_log_set_callback(KeepFirstError);
  loggedError.clear();
}

bool DecodePicture(const std::string& hostPath, RgbaPicture* picture, std::string* reason) {
  // Only regular files: a pipe or a device could keep the decoder waiting
  // or reading for ever (opened without waiting for a pipe's writer).
  FileHandle file;
  file.fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    *reason = S_ISDIR(status.st_mode) ? "a folder, not a picture file" : "not a regular file";
    return false;
  }
  FrameHandle frame;
  if (!DecodeFirstFrame(&file, &frame, reason) || !ToRgba(*frame, picture, reason)) return false;
  const int orientation = Orientation(*frame);
  frame.reset();
  LayOverBlack(picture);
  MakeUpright(orientation, picture);
  return true;
}
