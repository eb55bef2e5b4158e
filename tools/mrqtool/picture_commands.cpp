/*
 * Loads pictures through the player's own loader and reports the outcome or writes the stored
 * picture as a PNG. Each path starts with StartPictureStorage, which sets up the stream buffer and
 * a picture store in a private folder once per run. LoadStored then detects the format, loads the
 * picture, reads it back from the store and puts result, reason and pixels in a LoadOutcome. The
 * compression functions read the file's headers separately, for the report and the reasons only.
 * StopPictureCommands undoes the set-up and may be called more than once.
 */
#include "tools/mrqtool/picture_commands.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
// Four planes of 80 bytes a row over 480 rows make 153600 bytes, which fits.
constexpr int32_t PictureStoreBudget = 156000;

// Result of a picture whose load succeeded but whose store file failed.
constexpr int16_t StoreFileFailed = 1;

// True while the stream buffer and picture store are open; it keeps both set-up and teardown from
// running twice.
bool storageStarted = false;

// Sets up what LoadPicture needs, as the player's start-up does, with the
// picture store's file in a private folder of mrqtool's own, so that a show
// running at the same time keeps its "picture.tmp".
bool StartPictureStorage() {
  // Safe to repeat: PictureLoadProblem asks for the storage again for each picture it checks.
  if (storageStarted) return true;
  std::string folder = MakePrivateTempFolder();
  if (folder.empty()) {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is named in the message only when it is an absolute path; otherwise the message names
    // /tmp.
    std::fprintf(stderr, "mrqtool: cannot make a private temporary folder in %s: %s\n",
                 base != nullptr && base[0] == '/' ? base : "/tmp", std::strerror(errno));
    return false;
  }
  // The player's start-up takes its temporary directory from TEMP and TMP.
  std::string hostForm = KamenickyToUtf8(folder);
  // Both variables have to be set before ResetPlayer, which settles TempDirectory; the store's
  // path below is built from it. The folder's name comes in Kamenicky, while the environment needs
  // the host's UTF-8.
  setenv("TEMP", hostForm.c_str(), 1);
  setenv("TMP", hostForm.c_str(), 1);
  ResetPlayer();
  OpenStreamBuffer(StreamBufferBudget);
  OpenPictureStore(TempDirectory + "picture.tmp", PictureStoreBudget);
  storageStarted = true;
  return true;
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

// The first bytes of a host file from an offset; fewer when it is shorter.
std::string FileBytes(const std::string& hostPath, long offset, size_t count) {
  std::string bytes(count, '\0');
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return {};
  size_t got = std::fseek(file, offset, SEEK_SET) == 0 ? std::fread(bytes.data(), 1, count, file) : 0;
  std::fclose(file);
  bytes.resize(got);
  return bytes;
}

// Builds the value from its most significant byte down, which in little-endian data is the last
// one. The bytes 28 00 00 00 (hex) give 40 when read as little-endian. Callers check beforehand
// that the whole field is there.
uint32_t Number(const std::string& bytes, size_t at, size_t size, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < size && at + i < bytes.size(); ++i) {
    auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : size - 1 - i)]);
    value = value << 8 | byte;
  }
  return value;
}

// The compression number a BMP header states (0 for the OS/2 header, which
// has none); -1 when the header is not there.
long BmpCompression(const std::string& hostPath) {
  // 34 bytes reach just to the end of the compression field at offset 30. The header's size, at
  // offset 14, needs only the first 18, so a short file with the OS/2 header can still be
  // recognised.
  std::string header = FileBytes(hostPath, 0, 34);
  if (header.size() < 18) return -1;
  uint32_t headerSize = Number(header, 14, 4, false);
  // A size of 12 marks the OS/2 header.
  if (headerSize == 12) return 0;
  return header.size() < 34 ? -1 : static_cast<long>(Number(header, 30, 4, false));
}

// The Compression field (tag 259) of a TIFF file's first directory; 1 (none)
// when it is absent, -1 when the directory cannot be read.
long TiffCompression(const std::string& hostPath) {
  std::string header = FileBytes(hostPath, 0, 8);
  if (header.size() < 8) return -1;
  // A TIFF file begins with "MM" when its numbers are big-endian and "II" when they are
  // little-endian.
  bool big = header[0] == 'M';
  auto directoryAt = static_cast<long>(Number(header, 4, 4, big));
  std::string count = FileBytes(hostPath, directoryAt, 2);
  if (count.size() < 2) return -1;
  uint32_t entries = Number(count, 0, 2, big);
  // Each entry takes 12 bytes: tag, type, count and value. The count of entries is a 16-bit
  // number, so at most 786420 bytes are asked for. If the file ends early, the loop looks only at
  // the entries that are complete.
  std::string directory = FileBytes(hostPath, directoryAt + 2, entries * 12);
  for (size_t at = 0; at + 12 <= directory.size(); at += 12) {
    if (Number(directory, at, 2, big) != 259) continue;
    // Type 3 is a 16-bit value, stored in the first two bytes of the four-byte field. Reading all
    // four in a big-endian file would turn 5 into 327680.
    bool shortValue = Number(directory, at + 2, 2, big) == 3;
    return static_cast<long>(shortValue ? Number(directory, at + 8, 2, big) : Number(directory, at + 8, 4, big));
  }
  return 1;
}

std::string BmpCompressionName(long number) {
  switch (number) {
    case 0: return "none";
    case 1: return "RLE8";
    case 2: return "RLE4";
    case 3: return "bitfields";
    case 4: return "JPEG";
    case 5: return "PNG";
    // A negative number means that the header could not be read and gives an empty name; an
    // unlisted number is shown as it is.
    default: return number < 0 ? "" : std::to_string(number);
  }
}

std::string TiffCompressionName(long number) {
  switch (number) {
    case 1: return "none";
    case 2: return "CCITT-Huffman";
    case 3: return "CCITT-T.4";
    case 4: return "CCITT-T.6";
    case 5: return "LZW";
    case 6:
    case 7: return "JPEG";
    case 8:
    case 32946: return "Deflate";
    case 32773: return "PackBits";
    default: return number < 0 ? "" : std::to_string(number);
  }
}

// The compression of the picture's data in English keywords.
std::string CompressionName(uint16_t format, const std::string& hostPath) {
  // PCX and GIF each have one fixed method here, so only BMP and TIFF files are opened to find
  // theirs.
  switch (format) {
    case PcxFormat: return "RLE";
    case GifFormat: return "LZW";
    case BmpFormat: return BmpCompressionName(BmpCompression(hostPath));
    case TiffFormat: return TiffCompressionName(TiffCompression(hostPath));
    default: return "";
  }
}

// Why a load gave the result, as far as the file tells.
std::string ResultReason(int16_t result, uint16_t format, const std::string& hostPath) {
  if (result == PictureOk) return "the picture loads";
  // A missing file is not recognised either: its own reason comes first.
  std::string problem = HostFileProblem(hostPath);
  if (!problem.empty()) return problem;
  switch (result) {
    case PictureOpenFailed: return "the file cannot be opened";
    case PictureBadStructure: {
      if (format == BmpFormat) {
        long compression = BmpCompression(hostPath);
        // Leaves out both 0 (none) and -1 (unreadable header); these get the general message about
        // the structure below.
        if (compression > 0) {
          return "BMP compression " + BmpCompressionName(compression) + ", which the player does not read";
        }
      }
      if (format == TiffFormat) {
        long compression = TiffCompression(hostPath);
        // With no compression, LZW or PackBits the fault lies elsewhere, and an unreadable
        // directory gives -1; all of these fall through to the general message.
        if (compression != 1 && compression != 5 && compression != 32773 && compression >= 0) {
          return "TIFF compression " + std::to_string(compression) + " (" + TiffCompressionName(compression) +
                 "), which the player does not read";
        }
      }
      return std::string("a broken or unsupported ") + FormatName(format) + " structure";
    }
    case PictureTruncated: return "cut short: the file ends before its data does, or a data block is bad";
    case PictureNoMemory: return "not enough memory";
    case PictureUnknownFormat: return "not a picture the player reads (PCX, GIF, TIFF or BMP)";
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
  // The rows are read in sequence without a position, so reading has to start from the beginning
  // of the store.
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
    // The palette is a flat list of red, green and blue: 16 colours make 48 entries.
    image.palette.insert(image.palette.end(), {PicturePalette[i].red, PicturePalette[i].green, PicturePalette[i].blue});
  }
  return image;
}

// The full load of one picture as info and render both see it: the player's
// load, then the stored picture read back, so that a failing store file
// fails both alike.
struct LoadOutcome {
  uint16_t format = UnknownFormat;
  int16_t result = PictureOk;
  std::string reason;
  IndexedImage image;
};

LoadOutcome LoadStored(const std::string& dosPath, const std::string& hostPath) {
  LoadOutcome outcome;
  outcome.format = DetectPictureFormat(dosPath);
  // Drops an error left by the detection, so that the one taken below belongs to the load or the
  // reading back.
  TakeIoError();
  outcome.result = LoadPicture(dosPath, false);
  // Must come before the error is taken: reading the store back can fail even when the load
  // succeeded.
  if (outcome.result == PictureOk) outcome.image = StoredPicture();
  uint16_t fileError = TakeIoError();
  // A result other than PictureOk already says what went wrong, so the file error is used only
  // when the load itself claims success.
  if (outcome.result == PictureOk && fileError != 0) {
    outcome.result = StoreFileFailed;
    outcome.reason = "the picture store's temporary file failed (DOS error " + std::to_string(fileError) + ")";
  } else {
    outcome.reason = ResultReason(outcome.result, outcome.format, hostPath);
  }
  return outcome;
}

}  // namespace

std::string HostFileProblem(const std::string& hostPath) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) {
    // ENOTDIR means that a part of the path before the last is not a folder, so the file cannot
    // exist either.
    return errno == ENOENT || errno == ENOTDIR ? "file not found" : std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (access(hostPath.c_str(), R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  return {};
}

std::string PictureLoadProblem(const std::string& dosPath) {
  // Without storage nothing can be loaded, so the caller gets a reason rather than an empty
  // string, which would mean that the picture loads.
  if (!StartPictureStorage()) return "cannot be checked without a temporary folder";
  LoadOutcome outcome = LoadStored(dosPath, HostPath(dosPath));
  return outcome.result == PictureOk ? std::string() : outcome.reason;
}

void PrintResultCodes(std::FILE* out) {
  std::fputs(
      "Result codes of info and render (render exits with them):\n"
      "   0  the picture loads\n"
      "   1  the reader cannot open the file that was recognised, or the picture\n"
      "      store's temporary file failed\n"
      "   2  a broken or unsupported structure: a BMP or TIFF compression the player\n"
      "      does not read, a depth it has no colours for, a bad header\n"
      "   3  cut short: the file ends before its data, or a data block is bad\n"
      "   4  not enough memory\n"
      "  11  not a PCX, GIF, TIFF or BMP picture; also a file that cannot be read\n"
      "      at all (missing, a folder, no permission)\n",
      out);
}

void StopPictureCommands() {
  if (storageStarted) {
    // The errors taken here and after the disposal are discarded, so that neither an old failure
    // nor one from closing the store stays pending.
    TakeIoError();
    DisposePictureStore();
    TakeIoError();
    FreeStreamBuffer();
    storageStarted = false;
  }
  // Comes after the store is disposed of, since the store's file lives in this folder.
  RemovePrivateTempFolder();
}

int RunInfoCommand(int argc, char** argv) {
  if (argc < 1) return MalformedArguments;
  // All words are checked before the first load, so a malformed command prints no partial report.
  for (int i = 0; i < argc; ++i) {
    if (argv[i][0] == '-') return MalformedArguments;  // an option word; ./-x names such a file
  }
  if (!StartPictureStorage()) return 1;
  int exitCode = 0;
  for (int i = 0; i < argc; ++i) {
    std::string hostPath = argv[i];
    std::string dosPath = DosPathOfHost(hostPath);
    LoadOutcome outcome;
    PictureDescriptor descriptor;
    if (dosPath.empty()) {
      outcome.result = PictureOpenFailed;
      outcome.reason = "no DOS drive holds it; set MRQ_DRIVE_C (or another MRQ_DRIVE_<L>)";
    } else {
      outcome = LoadStored(dosPath, hostPath);
      PictureReader reader = ReaderOfFormat(outcome.format);
      // Reads the header on its own, even after a failed load, so that the size and depth of a
      // damaged picture can still be reported when its header is readable.
      if (reader.ReadHeader != nullptr) reader.ReadHeader(descriptor, dosPath);
    }
    // A later success does not reset the code: results 2, 0 and 3 exit with 3, and 2 followed by 0
    // exits with 2.
    if (outcome.result != PictureOk) exitCode = outcome.result;
    if (i > 0) std::printf("\n");
    std::printf("file=%s\nformat=%s\nwidth=%u\nheight=%u\ndepth=%u\ncompression=%s\nresult=%d\nreason=%s\n",
                PrintableText(hostPath).c_str(), FormatName(outcome.format), descriptor.width, descriptor.height,
                descriptor.depth, CompressionName(outcome.format, hostPath).c_str(), outcome.result,
                outcome.reason.c_str());
    if (descriptor.interlaced) std::printf("interlaced=yes\n");
  }
  return exitCode;
}

int RunRenderCommand(int argc, char** argv) {
  // A leading '-' counts as an option, and render has none; a file with such a name can be given
  // as ./-x.
  if (argc != 2 || argv[0][0] == '-' || argv[1][0] == '-') return MalformedArguments;
  if (!StartPictureStorage()) return 1;
  std::string dosPath = DosPathOfHost(argv[0]);
  LoadOutcome outcome;
  if (dosPath.empty()) {
    outcome.result = PictureOpenFailed;
    outcome.reason = "no DOS drive holds it; set MRQ_DRIVE_C (or another MRQ_DRIVE_<L>)";
  } else {
    outcome = LoadStored(dosPath, argv[0]);
  }
  if (outcome.result != PictureOk) {
    std::fprintf(stderr, "mrqtool: %s: %s (result %d)\n", PrintableText(argv[0]).c_str(), outcome.reason.c_str(),
                 outcome.result);
    // The load's result is itself the exit code, and no PNG is written.
    return outcome.result;
  }
  std::string reason;
  if (!WriteIndexedPng(argv[1], outcome.image, &reason)) {
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(argv[1]).c_str(), reason.c_str());
    return 1;
  }
  return 0;
}
