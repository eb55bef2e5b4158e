#include "tools/mrqtool/picture_commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"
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

// The file that marks a private folder as one of mrqtool's. Its run holds a
// lock on the folder from before the mark is made until the folder is gone,
// so a marked folder whose lock is free belongs to a run that was killed.
constexpr const char* RunMark = "mrqtool.run";
// In the private folder while render writes: the path of its fresh file
// beside the output, which a killed run leaves too.
constexpr const char* OutputRecord = "mrqtool.output";

bool storageStarted = false;
int folderLock = -1;  // the folder, open and locked while this run uses it

// Host paths a terminating signal removes; fixed buffers, so that the
// handler does nothing but unlink and rmdir.
struct SignalCleanup {
  char folder[4096] = {};
  char store[4096] = {};
  char mark[4096] = {};
  char output[4096] = {};  // render's fresh file while it is written
  char record[4096] = {};  // and the OutputRecord naming it
};
SignalCleanup cleanup;
constexpr int TerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction previousActions[std::size(TerminatingSignals)];

bool CopyPath(char (&to)[4096], const std::string& from) {
  if (from.size() >= sizeof to) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

// A terminating signal: the private folder goes (and render's half-written
// file), then the signal does what it did before.
void RemoveOnSignal(int signalNumber) {
  if (cleanup.output[0] != '\0') unlink(cleanup.output);
  if (cleanup.record[0] != '\0') unlink(cleanup.record);
  if (cleanup.store[0] != '\0') unlink(cleanup.store);
  if (cleanup.mark[0] != '\0') unlink(cleanup.mark);
  if (cleanup.folder[0] != '\0') rmdir(cleanup.folder);
  for (size_t i = 0; i < std::size(TerminatingSignals); ++i) {
    if (TerminatingSignals[i] == signalNumber) sigaction(signalNumber, &previousActions[i], nullptr);
  }
  raise(signalNumber);
}

// A signal the program was started ignoring (nohup) stays ignored.
void InstallSignalCleanup() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = RemoveOnSignal;
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < std::size(TerminatingSignals); ++i) {
    sigaction(TerminatingSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) sigaction(TerminatingSignals[i], &action, nullptr);
  }
}

// Removes the fresh file of a render that was killed, as its folder's
// OutputRecord names it: a hidden plain file of this user.
void RemoveRecordedOutput(int folder) {
  int record = openat(folder, OutputRecord, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (record < 0) return;
  char path[4096];
  ssize_t length = read(record, path, sizeof path - 1);
  close(record);
  if (length <= 0) return;
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  struct stat info;
  if (path[0] == '/' && slash != nullptr && slash[1] == '.' && lstat(path, &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_uid == getuid()) {
    unlink(path);
  }
}

// Removes the private folders of earlier runs that ended without removing
// them (killed): folders mrq-* of this user under base that carry the mark
// and whose lock can be had. Only plain files are made in them.
void RemoveAbandonedFolders(const std::string& base) {
  DIR* listing = opendir(base.c_str());
  if (listing == nullptr) return;
  while (dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, "mrq-", 4) != 0) continue;
    std::string path = base + "/" + entry->d_name;
    int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat info, mark;
    bool abandoned = fstat(folder, &info) == 0 && info.st_uid == getuid() &&
                     fstatat(folder, RunMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode) &&
                     flock(folder, LOCK_EX | LOCK_NB) == 0;
    if (abandoned) {
      RemoveRecordedOutput(folder);
      if (DIR* files = fdopendir(dup(folder))) {
        while (dirent* file = readdir(files)) {
          if (std::strcmp(file->d_name, ".") != 0 && std::strcmp(file->d_name, "..") != 0) {
            unlinkat(folder, file->d_name, 0);
          }
        }
        closedir(files);
      }
      // Only the folder that was looked at, not one made since under its name.
      struct stat now;
      if (lstat(path.c_str(), &now) == 0 && now.st_ino == info.st_ino && now.st_dev == info.st_dev) {
        rmdir(path.c_str());
      }
    }
    close(folder);
  }
  closedir(listing);
}

// Locks and marks the private folder at hostFolder as this run's.
void ClaimPrivateFolder(const std::string& hostFolder) {
  folderLock = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderLock < 0 || flock(folderLock, LOCK_EX | LOCK_NB) != 0) return;
  int mark = openat(folderLock, RunMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mark >= 0) close(mark);
}

// Sets up what LoadPicture needs, as the player's start-up does, with the
// picture store's file in a private folder of mrqtool's own, so that a show
// running at the same time keeps its "picture.tmp". The folders that killed
// runs left go first.
bool StartPictureStorage() {
  if (storageStarted) return true;
  const char* base = std::getenv("TMPDIR");
  const std::string baseFolder = base != nullptr && base[0] == '/' ? base : "/tmp";
  RemoveAbandonedFolders(baseFolder);
  std::string folder = MakePrivateTempFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "mrqtool: cannot make a private temporary folder in %s: %s\n", baseFolder.c_str(),
                 std::strerror(errno));
    return false;
  }
  const std::string hostFolder = HostPath(folder);
  ClaimPrivateFolder(hostFolder);
  // The player's start-up takes its temporary directory from TEMP and TMP.
  std::string hostForm = KamenickyToUtf8(folder);
  setenv("TEMP", hostForm.c_str(), 1);
  setenv("TMP", hostForm.c_str(), 1);
  ResetPlayer();
  OpenStreamBuffer(StreamBufferBudget);
  const std::string storeFile = TempDirectory + "picture.tmp";
  OpenPictureStore(storeFile, PictureStoreBudget);
  if (CopyPath(cleanup.folder, hostFolder) && CopyPath(cleanup.mark, hostFolder + "/" + RunMark) &&
      CopyPath(cleanup.record, hostFolder + "/" + OutputRecord)) {
    CopyPath(cleanup.store, HostPath(storeFile));
    InstallSignalCleanup();
  }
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

// The pixels of a plane byte: bit 7 - i of byte b in byte i of entry b, so
// that the four planes' entries, shifted by their plane, give eight screen
// colour indices at once.
constexpr std::array<uint64_t, 256> SpreadTable() {
  std::array<uint64_t, 256> table = {};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (uint32_t pixel = 0; pixel < 8; ++pixel) table[byte] |= uint64_t{byte >> (7 - pixel) & 1} << (8 * pixel);
  }
  return table;
}
constexpr std::array<uint64_t, 256> SpreadPlaneBits = SpreadTable();

// One stored row as screen colour indices; pixels holds 8 * planeBytes bytes.
void UnpackPlanarRow(const uint8_t* planar, size_t planeBytes, uint8_t* pixels) {
  const uint8_t* plane1 = planar + planeBytes;
  const uint8_t* plane2 = plane1 + planeBytes;
  const uint8_t* plane3 = plane2 + planeBytes;
  for (size_t k = 0; k < planeBytes; ++k) {
    const uint64_t eight = SpreadPlaneBits[planar[k]] | SpreadPlaneBits[plane1[k]] << 1 |
                           SpreadPlaneBits[plane2[k]] << 2 | SpreadPlaneBits[plane3[k]] << 3;
    std::memcpy(pixels + 8 * k, &eight, sizeof eight);
  }
}

// What the full load of one picture gave, as info and render both see it.
struct LoadOutcome {
  uint16_t format = UnknownFormat;
  int16_t result = PictureOk;
  std::string reason;
  uint32_t decodedRows = 0;  // rows the file gave; the rest are colour 0
};

bool IsPictureResult(int16_t result) {
  return result == PictureOk || result == PictureOpenFailed || result == PictureBadStructure ||
         result == PictureTruncated || result == PictureNoMemory || result == PictureUnknownFormat;
}

std::string StoreFileReason(unsigned code) {
  return "the picture store's temporary file failed (DOS error " + std::to_string(code) + ")";
}

// The player's load of one picture. A load whose store file failed ends
// with that DOS error, which is reported as result 1.
LoadOutcome LoadStored(const std::string& dosPath, const std::string& hostPath) {
  LoadOutcome outcome;
  outcome.format = DetectPictureFormat(dosPath);
  TakeIoError();
  outcome.result = LoadPicture(dosPath, false);
  unsigned fileError = TakeIoError();
  if (!IsPictureResult(outcome.result)) {
    fileError = static_cast<uint16_t>(outcome.result);
    outcome.result = StoreFileFailed;
  } else if (outcome.result != PictureOk) {
    fileError = 0;
  } else if (fileError != 0) {
    outcome.result = StoreFileFailed;
  }
  outcome.reason = fileError != 0 ? StoreFileReason(fileError) : ResultReason(outcome.result, outcome.format, hostPath);
  if (outcome.result == PictureOk) outcome.decodedRows = DecodedPictureRows();
  return outcome;
}

LoadOutcome LoadHostPicture(const std::string& hostPath) {
  std::string dosPath = DosPathOfHost(hostPath);
  if (!dosPath.empty()) return LoadStored(dosPath, hostPath);
  LoadOutcome outcome;
  outcome.result = PictureOpenFailed;
  outcome.reason = "no DOS drive holds it; set MRQ_DRIVE_C (or another MRQ_DRIVE_<L>)";
  return outcome;
}

// What the format's header read says of the picture; zeros without one.
PictureDescriptor HeaderOf(uint16_t format, const std::string& hostPath) {
  PictureDescriptor descriptor;
  PictureReader reader = ReaderOfFormat(format);
  if (reader.ReadHeader != nullptr) reader.ReadHeader(descriptor, DosPathOfHost(hostPath));
  return descriptor;
}

// What a picture that loads lacks: its rows from where the file ended.
std::string CutShortWarning(const LoadOutcome& outcome, uint16_t height, bool interlaced) {
  if (outcome.result != PictureOk || outcome.decodedRows >= height) return {};
  if (interlaced) {
    return "cut short: " + std::to_string(outcome.decodedRows) + " of " + std::to_string(height) +
           " rows (interlaced), the others are colour 0";
  }
  return "cut short after row " + std::to_string(outcome.decodedRows) + " of " + std::to_string(height) +
         ", the rows below are colour 0";
}

// What the player does to the colours of a picture that loads, where that
// is not what the file holds.
std::string ColourNote(const LoadOutcome& outcome, uint16_t depth) {
  if (outcome.result != PictureOk || PixelClassOf(depth) != 24) return {};
  return "shown in 16 greys, as the player shows every picture of more than 8 bits a pixel; mrqtool prepare "
         "makes a 16-colour picture of it";
}

// The words after the command as names: "--" ends the options, and before
// it a word starting with '-' is an option, which these commands do not
// have (./-x names such a file). False for one.
bool TakeNames(int argc, char** argv, std::vector<std::string>& names) {
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    if (options && std::strcmp(argv[i], "--") == 0) {
      options = false;
    } else if (options && argv[i][0] == '-') {
      return false;
    } else {
      names.emplace_back(argv[i]);
    }
  }
  return true;
}

bool HasPngExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

// Why render does not write output, empty when it may. exitCode becomes 2
// for a name that cannot be meant, 1 for a file that is not to be replaced.
std::string OutputProblem(const std::string& input, const std::string& output, int& exitCode) {
  exitCode = 2;
  struct stat out;
  const bool exists = stat(output.c_str(), &out) == 0;
  if ((exists && S_ISDIR(out.st_mode)) || output.empty() || output.back() == '/') {
    return "a folder; give the name of the PNG file to write (FOLDER/NAME.png)";
  }
  struct stat in;
  if (exists && stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    return "is the picture to render; give the PNG another name";
  }
  if (!HasPngExtension(output)) return "render writes PNG files; give the output a name ending in .png";
  exitCode = 1;
  if (exists && FileIsReadOnly(output)) return "is read-only; it is left as it is";
  return {};
}

// Notes render's fresh file (an absolute path) for a terminating signal and
// in the private folder for the run after a kill; empty when it is gone.
void RecordOutput(const std::string& temporary) {
  cleanup.output[0] = '\0';
  if (folderLock < 0) return;
  unlinkat(folderLock, OutputRecord, 0);
  if (temporary.empty()) return;
  std::string path = temporary;
  if (path[0] != '/') {
    char current[4096];
    if (getcwd(current, sizeof current) == nullptr) return;
    path = std::string(current) + "/" + path;
  }
  if (!CopyPath(cleanup.output, path)) return;
  int record = openat(folderLock, OutputRecord, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (record < 0) return;
  ssize_t written = write(record, path.data(), path.size());
  (void)written;  // without the record only a kill leaves the fresh file
  close(record);
}

int WriteToReplacement(void* context, const uint8_t* bytes, size_t size) {
  return WriteReplacement(static_cast<FileReplacement*>(context), bytes, size);
}

// Streams the stored picture into the fresh file as a PNG, a few rows at a
// time: memory stays at a store transfer and a row whatever the picture's
// size. Empty, or why it failed.
std::string WriteStoredPicture(FileReplacement& replacement) {
  const PictureGeometry& geometry = StreamBuffer.geometry;
  const auto width = static_cast<uint32_t>(geometry.width);
  const auto height = static_cast<uint32_t>(geometry.height);
  const size_t planeBytes = (width + 7) / 8;
  const size_t rowBytes = 4 * planeBytes;
  // One store transfer holds at most a block's 64000 bytes.
  const size_t rowsPerRead = std::max<size_t>(1, static_cast<size_t>(StoreBlockBytes) / rowBytes);
  std::vector<uint8_t> planar(rowsPerRead * rowBytes);
  std::vector<uint8_t> pixels(8 * planeBytes);
  std::vector<uint8_t> palette;
  for (int i = 0; i < 16; ++i) {
    palette.insert(palette.end(), {PicturePalette[i].red, PicturePalette[i].green, PicturePalette[i].blue});
  }
  std::string reason;
  IndexedPngWriter png;
  if (!png.Begin(WriteToReplacement, &replacement, width, height, palette, &reason)) return reason;
  RewindPictureStore();
  for (uint32_t first = 0; first < height; first += static_cast<uint32_t>(rowsPerRead)) {
    const size_t rows = std::min<size_t>(rowsPerRead, height - first);
    ReadPictureStore(planar.data(), static_cast<uint16_t>(rows * rowBytes));
    if (unsigned fileError = TakeIoError(); fileError != 0) {
      EndPictureStoreAccess();
      return StoreFileReason(fileError);
    }
    for (size_t r = 0; r < rows; ++r) {
      UnpackPlanarRow(planar.data() + r * rowBytes, planeBytes, pixels.data());
      if (!png.WriteRow(pixels.data(), &reason)) {
        EndPictureStoreAccess();
        return reason;
      }
    }
  }
  EndPictureStoreAccess();
  return png.Finish(&reason) ? std::string() : reason;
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

bool PictureWantsPreparing(const std::string& dosPath) {
  if (DetectPictureFormat(dosPath) == UnknownFormat) return true;
  if (!StartPictureStorage()) return false;
  const std::string hostPath = HostPath(dosPath);
  const LoadOutcome outcome = LoadStored(dosPath, hostPath);
  return !ColourNote(outcome, HeaderOf(outcome.format, hostPath).depth).empty();
}

void PrintResultCodes(std::FILE* out) {
  std::fputs(
      "Result codes of info and render (render exits with them):\n"
      "   0  the picture loads (info adds warning= when the file ends before its\n"
      "      last row: the player shows the rows below in colour 0)\n"
      "   1  the reader cannot open the file that was recognised, or the picture\n"
      "      store's temporary file failed\n"
      "   2  a broken or unsupported structure: a BMP or TIFF compression the player\n"
      "      does not read, a depth it has no colours for, a size it cannot hold,\n"
      "      a bad header\n"
      "   3  cut short: the file ends before its data, or a data block is bad\n"
      "   4  not enough memory\n"
      "  11  not a PCX, GIF, TIFF or BMP picture; also a file that cannot be read\n"
      "      at all (missing, a folder, no permission)\n",
      out);
}

void StopPictureCommands() {
  if (storageStarted) {
    TakeIoError();
    DisposePictureStore();
    TakeIoError();
    FreeStreamBuffer();
    storageStarted = false;
  }
  RemovePrivateTempFolder();
  if (folderLock >= 0) close(folderLock);
  folderLock = -1;
  cleanup = SignalCleanup();
}

int RunInfoCommand(int argc, char** argv) {
  std::vector<std::string> names;
  if (!TakeNames(argc, argv, names) || names.empty()) return MalformedArguments;
  if (!StartPictureStorage()) return 1;
  int exitCode = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& hostPath = names[i];
    LoadOutcome outcome = LoadHostPicture(hostPath);
    const PictureDescriptor descriptor = HeaderOf(outcome.format, hostPath);
    if (outcome.result != PictureOk) exitCode = outcome.result;
    if (i > 0) std::printf("\n");
    std::printf("file=%s\nformat=%s\nwidth=%u\nheight=%u\ndepth=%u\ncompression=%s\nresult=%d\nreason=%s\n",
                PrintableText(hostPath).c_str(), FormatName(outcome.format), descriptor.width, descriptor.height,
                descriptor.depth, CompressionName(outcome.format, hostPath).c_str(), outcome.result,
                outcome.reason.c_str());
    if (descriptor.interlaced) std::printf("interlaced=yes\n");
    std::string warning = CutShortWarning(outcome, descriptor.height, descriptor.interlaced);
    if (!warning.empty()) std::printf("warning=%s\n", warning.c_str());
    std::string note = ColourNote(outcome, descriptor.depth);
    if (!note.empty()) std::printf("note=%s\n", note.c_str());
  }
  return exitCode;
}

int RunRenderCommand(int argc, char** argv) {
  std::vector<std::string> names;
  if (!TakeNames(argc, argv, names) || names.size() != 2) return MalformedArguments;
  const std::string& input = names[0];
  const std::string& output = names[1];
  int exitCode = 0;
  std::string problem = OutputProblem(input, output, exitCode);
  if (!problem.empty()) {
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(output).c_str(), problem.c_str());
    return exitCode;
  }
  if (!StartPictureStorage()) return 1;
  LoadOutcome outcome = LoadHostPicture(input);
  if (outcome.result != PictureOk) {
    std::fprintf(stderr, "mrqtool: %s: %s (result %d)\n", PrintableText(input).c_str(), outcome.reason.c_str(),
                 outcome.result);
    return outcome.result;
  }
  const PictureDescriptor descriptor = HeaderOf(outcome.format, input);
  std::string warning = CutShortWarning(outcome, descriptor.height, descriptor.interlaced);
  // The PNG goes to a fresh file beside the output, which takes its place
  // only when it is whole: a failure leaves the old output as it was.
  FileReplacement replacement;
  if (int error = BeginFileReplacement(output, &replacement); error != 0) {
    std::fprintf(stderr, "mrqtool: %s: cannot be created: %s\n", PrintableText(output).c_str(), std::strerror(error));
    return 1;
  }
  RecordOutput(replacement.temporary);
  std::string reason = WriteStoredPicture(replacement);
  int error = 0;
  if (reason.empty()) {
    error = FinishFileReplacement(&replacement);
    if (error != 0) reason = std::string("cannot be written: ") + std::strerror(error);
  } else {
    AbandonFileReplacement(&replacement);
  }
  RecordOutput({});
  if (!reason.empty()) {
    bool storeFailed = reason.rfind("the picture store", 0) == 0;
    std::fprintf(stderr, "mrqtool: %s: %s\n", PrintableText(storeFailed ? input : output).c_str(), reason.c_str());
    return 1;
  }
  if (!warning.empty()) std::fprintf(stderr, "mrqtool: %s: warning: %s\n", PrintableText(input).c_str(), warning.c_str());
  return 0;
}
