#include "tools/mrqtool/picture_commands.h"

#include <cstdio>
#include <string>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/host/indexed_png.h"
#include "player/base/directories.h"
#include "player/base/palettes.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"

namespace {

// The memory figures of a player with enough memory: the default stream
// buffer and a picture store that holds a whole 640 x 480 picture.
constexpr uint16_t StreamBufferBudget = 32000;
constexpr int32_t PictureStoreBudget = 156000;

// Sets up what LoadPicture needs, as the player's start-up does.
void StartPictureStorage() {
  ResetPlayer();
  OpenStreamBuffer(StreamBufferBudget);
  OpenPictureStore(TempDirectory + "picture.tmp", PictureStoreBudget);
}

void StopPictureStorage() {
  TakeIoError();
  DisposePictureStore();
  TakeIoError();
  FreeStreamBuffer();
}

const char* FormatName(uint16_t format) {
  switch (format) {
    case PcxFormat: return "PCX";
    case GifFormat: return "GIF";
    case TiffFormat: return "TIFF";
    case BmpFormat: return "BMP";
    default: return "unknown";
  }
}

const char* ResultReason(int16_t result) {
  switch (result) {
    case PictureOpenFailed: return "the picture file cannot be opened";
    case PictureBadStructure: return "the header is not of the expected kind or the file's structure is broken";
    case PictureTruncated: return "the file is shorter than its structure promises, or a data block is bad";
    case PictureNoMemory: return "not enough memory";
    case PictureUnknownFormat: return "the format is not recognised, or the GIF image is interlaced";
    default: return "the picture cannot be loaded";
  }
}

// The stored picture as screen colour indices, one byte a pixel.
IndexedImage StoredPicture() {
  const PictureGeometry& geometry = StreamBuffer.geometry;
  IndexedImage image;
  image.width = geometry.width;
  image.height = geometry.height;
  size_t planeBytes = (static_cast<size_t>(image.width) + 7) / 8;
  std::string row(4 * planeBytes, '\0');
  image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  RewindPictureStore();
  for (int y = 0; y < image.height; ++y) {
    ReadPictureStore(row.data(), static_cast<uint16_t>(row.size()));
    for (int x = 0; x < image.width; ++x) {
      uint8_t colour = 0;
      for (size_t plane = 0; plane < 4; ++plane) {
        uint8_t byte = static_cast<uint8_t>(row[plane * planeBytes + static_cast<size_t>(x) / 8]);
        colour = static_cast<uint8_t>(colour | (byte >> (7 - x % 8) & 1) << plane);
      }
      image.pixels.push_back(colour);
    }
  }
  EndPictureStoreAccess();
  for (int i = 0; i < 16; ++i) {
    image.palette.insert(image.palette.end(), {PicturePalette[i].red, PicturePalette[i].green, PicturePalette[i].blue});
  }
  return image;
}

}  // namespace

int RunInfoCommand(int argc, char** argv) {
  if (argc < 1) return MalformedArguments;
  StartPictureStorage();
  int exitCode = 0;
  for (int i = 0; i < argc; ++i) {
    std::string path = DosPathOfHost(argv[i]);
    uint16_t format = DetectPictureFormat(path);
    PictureDescriptor descriptor;
    PictureReader reader = ReaderOfFormat(format);
    if (reader.ReadHeader != nullptr) reader.ReadHeader(descriptor, path);
    int16_t result = LoadPicture(path, false);
    if (result != PictureOk) exitCode = result;
    if (i > 0) std::printf("\n");
    std::printf("file=%s\nformat=%s\nwidth=%u\nheight=%u\ndepth=%u\ncompression=%s\nresult=%d\n", argv[i],
                FormatName(format), descriptor.width, descriptor.height, descriptor.depth,
                KamenickyToUtf8(descriptor.compressionText).c_str(), result);
  }
  StopPictureStorage();
  return exitCode;
}

int RunRenderCommand(int argc, char** argv) {
  if (argc != 2) return MalformedArguments;
  StartPictureStorage();
  int16_t result = LoadPicture(DosPathOfHost(argv[0]), false);
  int exitCode = result;
  if (result != PictureOk) {
    std::fprintf(stderr, "mrqtool: %s: %s (result %d)\n", argv[0], ResultReason(result), result);
  } else {
    IndexedImage image = StoredPicture();
    uint16_t fileError = TakeIoError();
    std::string reason;
    if (fileError != 0) {
      std::fprintf(stderr, "mrqtool: %s: the picture store's file failed with DOS error %u\n", argv[0], fileError);
      exitCode = 1;
    } else if (!WriteIndexedPng(argv[1], image, &reason)) {
      std::fprintf(stderr, "mrqtool: %s: %s\n", argv[1], reason.c_str());
      exitCode = 1;
    }
  }
  StopPictureStorage();
  return exitCode;
}
