#include "player/pictures/picture_loader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/graphics/graphics.h"
#include "player/base/directories.h"
#include "player/base/palettes.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/input/mouse.h"
#include "player/pictures/bmp_reader.h"
#include "player/pictures/colour_reduction.h"
#include "player/pictures/gif_reader.h"
#include "player/pictures/pcx_reader.h"
#include "player/pictures/picture_file_reader.h"
#include "player/pictures/row_converters.h"
#include "player/pictures/tiff_reader.h"

namespace {

std::string pictureName;

// State of the load in progress, kept between the calls of the row sinks.
struct LoadState {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t decodedRowBytes = 0;
  uint16_t planarRowBytes = 0;  // 4 * ceil(width / 8)
  uint16_t inputShare = 0;      // sizes the batches; single planar rows are made from it on
  uint16_t rowsPerBatch = 0;
  uint16_t pendingRows = 0;     // rows of the batch in progress
  uint32_t storedRows = 0;      // rows written to the picture store
  uint32_t decodedRows = 0;     // rows the file gave (the rest are colour 0)
  RowConverter converter = nullptr;
  PlacedPlaneBits planeBits = {};  // the converter's look-up, once the colours are placed
};

LoadState load;

// The input share of a stream buffer of the given size, by depth; it leaves
// room behind the input area for the planar output of a full batch.
uint16_t InputShare(uint16_t depth, uint16_t bufferSize) {
  // 16-bit arithmetic: each share is below the buffer size.
  if (depth == 1) return static_cast<uint16_t>(bufferSize / 5);
  if (depth <= 4) return static_cast<uint16_t>(bufferSize / 2);
  if (depth <= 8) return static_cast<uint16_t>(bufferSize / 3 * 2);
  return static_cast<uint16_t>(bufferSize / 11 * 9);
}

RowConverter ConverterOf(const PictureDescriptor& descriptor) {
  if (descriptor.depth == 1) return ConvertMonoRows;
  if (descriptor.depth <= 4) return ConvertNibbleRows;
  if (descriptor.depth <= 8) return ConvertByteRows;
  return descriptor.redFirst ? ConvertRgbRows : ConvertBgrRows;
}

// Lays out the batches of the conversion pass in the stream buffer. False
// when not even one row and its planar output fit the buffer. A batch is
// also kept small enough for its planar output to end inside the buffer,
// which the shares alone do not ensure for very narrow pictures.
bool PlanBatches(const PictureDescriptor& descriptor, uint16_t pixelClass) {
  load = LoadState();
  load.width = descriptor.width;
  load.height = descriptor.height;
  uint32_t rowBytes = (static_cast<uint32_t>(descriptor.width) * pixelClass + 7) / 8;
  uint32_t planarBytes = 4 * ((static_cast<uint32_t>(descriptor.width) + 7) / 8);
  uint16_t bufferSize = StreamBuffer.buffer == nullptr ? 0 : StreamBuffer.size;
  load.inputShare = InputShare(descriptor.depth, bufferSize);
  uint32_t byInput = load.inputShare / (rowBytes + 4);
  uint32_t byOutput = planarBytes == 0 ? byInput : (bufferSize - load.inputShare) / planarBytes;
  uint32_t rows = std::min(byInput, byOutput);
  if (rows == 0) return false;
  load.decodedRowBytes = static_cast<uint16_t>(rowBytes);
  load.planarRowBytes = static_cast<uint16_t>(planarBytes);
  load.rowsPerBatch = static_cast<uint16_t>(rows);
  load.converter = ConverterOf(descriptor);
  return true;
}

// The analysis pass counts into eight sets of counters in turn, so that in
// a run of one value each increment need not wait for the one before; the
// sets are added into ColourHistogram when the pass is over.
std::array<std::array<int32_t, 256>, 8> partialCounts;

// The rows of the analysis pass, kept on the host side in the order they came
// so that the conversion pass takes them instead of decoding the file again.
// The arena is not involved: the decode took and gave back its blocks as
// before. Pictures of more than LargestKeptRows bytes are decoded twice.
constexpr size_t LargestKeptRows = size_t{4} << 20;

struct KeptRows {
  bool keeping = false;
  std::unique_ptr<uint8_t[]> bytes;  // LargestKeptRows, made when first needed
  size_t used = 0;
  std::vector<uint16_t> numbers;
};

KeptRows kept;

// Counts a row's values and, when Keep, copies the row to copy as well.
// Eight values a load, taken apart by shifts: one load instead of eight,
// and one store of them for the copy. Which set counts which byte does not
// matter. Written out: the compiler keeps a loop over the sets.
template <bool Keep>
void CountRow(const uint8_t* rowData, uint8_t* copy) {
  uint32_t x = 0;
  for (; x + 8 <= load.width; x += 8) {
    uint64_t values;
    std::memcpy(&values, rowData + x, sizeof values);
    if constexpr (Keep) std::memcpy(copy + x, &values, sizeof values);
    ++partialCounts[0][values & 255];
    ++partialCounts[1][values >> 8 & 255];
    ++partialCounts[2][values >> 16 & 255];
    ++partialCounts[3][values >> 24 & 255];
    ++partialCounts[4][values >> 32 & 255];
    ++partialCounts[5][values >> 40 & 255];
    ++partialCounts[6][values >> 48 & 255];
    ++partialCounts[7][values >> 56];
  }
  for (; x < load.width; ++x) {
    if constexpr (Keep) copy[x] = rowData[x];
    ++partialCounts[0][rowData[x]];
  }
}

void HistogramSink(const uint8_t* rowData, uint16_t rowNumber) {
  // A reader that delivers more rows than it announced is decoded again.
  if (kept.keeping && kept.used + load.width > LargestKeptRows) kept.keeping = false;
  if (kept.keeping) {
    CountRow<true>(rowData, kept.bytes.get() + kept.used);
    kept.used += load.width;
    kept.numbers.push_back(rowNumber);
  } else {
    CountRow<false>(rowData, nullptr);
  }
}

// The analysis pass of an 8-bit picture: the counts of its pixel values.
int16_t CountColours(const PictureReader& reader, PictureDescriptor& descriptor, const std::string& path,
                     ColourCounts& histogram) {
  for (auto& counts : partialCounts) counts.fill(0);
  kept.keeping = static_cast<size_t>(descriptor.width) * descriptor.height <= LargestKeptRows;
  kept.used = 0;
  kept.numbers.clear();
  if (kept.keeping && kept.bytes == nullptr) kept.bytes = std::make_unique_for_overwrite<uint8_t[]>(LargestKeptRows);
  descriptor.rowSink = HistogramSink;
  int16_t result = reader.DecodeRows(descriptor, path);
  histogram.fill(0);
  for (const auto& counts : partialCounts) {
    for (int value = 0; value < 256; ++value) histogram[value] += counts[value];
  }
  return result;
}

// What the converter looks up once the colours are placed: the screen
// colour of every nibble, palette index or grey level. 1-bit rows need none.
PlaneBitsTable PlaneBitsOfPicture(uint16_t pixelClass) {
  PlaneBitsTable bits = {};
  if (pixelClass == 1) return bits;
  const std::array<uint8_t, 16>& slots = ColourSlotMap();
  const std::array<uint8_t, 256>& byteColours = ByteColourMap();
  for (int value = 0; value < 256; ++value) {
    const int colour = pixelClass == 8 ? byteColours[value] : value;
    bits[value] = PlaneBitsOf(slots[colour & 15]);
  }
  return bits;
}

// The planar rows of several batches, gathered on the host side so that the
// picture store gets them in writes of up to 65535 bytes: a store that spills
// into its file then opens the file once a write, not once a batch. A batch
// never exceeds the stream buffer, so one always fits. The rows of the batch
// in progress are converted behind the gathered ones as they come, hence
// the room for a second write's worth.
struct StagedRows {
  std::array<uint8_t, 2 * UINT16_MAX> bytes;
  uint32_t used = 0;
};

StagedRows staged;

void WriteStagedRows() {
  if (staged.used > 0) WritePictureStore(staged.bytes.data(), static_cast<uint16_t>(staged.used));
  staged.used = 0;
}

// Where the planar rows of the batch in progress go.
uint8_t* BatchOutput() { return staged.bytes.data() + staged.used; }

// Ends the batch in progress, whose rows are converted at BatchOutput. When
// it does not fit one write with the rows gathered before it, those are
// written first and the batch moves to the front.
void EndBatch() {
  const uint32_t batchBytes = static_cast<uint32_t>(load.pendingRows) * load.planarRowBytes;
  if (staged.used + batchBytes > UINT16_MAX) {
    const uint32_t gathered = staged.used;
    WriteStagedRows();
    std::memmove(staged.bytes.data(), staged.bytes.data() + gathered, batchBytes);
  }
  staged.used += batchBytes;
  load.storedRows += load.pendingRows;
  load.pendingRows = 0;
}

// Converts a whole batch of rows that lie together at input.
void FlushBatch(const uint8_t* input) {
  load.converter(input, load.pendingRows, load.decodedRowBytes, load.width, load.planeBits, BatchOutput());
  EndBatch();
}

// Converts each row as it comes, straight from the decoder; a batch ends
// when it is full or when the last row of the picture arrives. Rows past the
// height are dropped, so the store never holds more than the picture.
void StoreSink(const uint8_t* rowData, uint16_t rowNumber) {
  if (load.storedRows + load.pendingRows >= load.height) return;
  ++load.decodedRows;
  load.converter(rowData, 1, load.decodedRowBytes, load.width, load.planeBits,
                 BatchOutput() + static_cast<uint32_t>(load.pendingRows) * load.planarRowBytes);
  ++load.pendingRows;
  if (load.pendingRows < load.rowsPerBatch && rowNumber < load.height - 1) return;
  EndBatch();
}

// The conversion pass: the rows the analysis pass kept, or a second decode.
int16_t DeliverRows(const PictureReader& reader, PictureDescriptor& descriptor, const std::string& path,
                    bool analysed) {
  if (!analysed || !kept.keeping) return reader.DecodeRows(descriptor, path);
  if (descriptor.interlaced) {
    for (size_t i = 0; i < kept.numbers.size(); ++i) {
      descriptor.rowSink(kept.bytes.get() + i * load.width, kept.numbers[i]);
    }
    return PictureOk;
  }
  // In the order they came, converted where they lie, batch by batch: the
  // batches StoreSink would make.
  const uint32_t rows = static_cast<uint32_t>(std::min<size_t>(kept.numbers.size(), load.height));
  load.decodedRows = rows;
  for (uint32_t first = 0; first < rows; first += load.rowsPerBatch) {
    load.pendingRows = static_cast<uint16_t>(std::min<uint32_t>(load.rowsPerBatch, rows - first));
    FlushBatch(kept.bytes.get() + static_cast<size_t>(first) * load.width);
  }
  return PictureOk;
}

// The rows of an interlaced picture, each converted and written at its place
// in a store that holds colour 0 everywhere before.
void PlacedRowSink(const uint8_t* rowData, uint16_t rowNumber) {
  if (rowNumber >= load.height) return;
  ++load.decodedRows;
  uint8_t* output = StreamBuffer.buffer + load.inputShare;
  load.converter(rowData, 1, load.decodedRowBytes, load.width, load.planeBits, output);
  SeekPictureStore(static_cast<int32_t>(rowNumber) * load.planarRowBytes);
  WritePictureStore(output, load.planarRowBytes);
}

// After a decode that ended before the last row: the pending rows are
// written, and colour-0 rows for those that never came, so that the store
// always holds the whole picture.
void CompleteStore() {
  if (load.pendingRows > 0) EndBatch();
  WriteStagedRows();
  uint8_t* output = StreamBuffer.buffer + load.inputShare;
  std::memset(output, 0, static_cast<size_t>(load.rowsPerBatch) * load.planarRowBytes);
  while (load.storedRows < load.height) {
    uint32_t rows = std::min<uint32_t>(load.rowsPerBatch, load.height - load.storedRows);
    WritePictureStore(output, static_cast<uint16_t>(rows * load.planarRowBytes));
    load.storedRows += rows;
  }
}

SixteenColours PictureColours(uint16_t pixelClass, const PictureDescriptor& descriptor) {
  SixteenColours colours;
  switch (pixelClass) {
    case 1:
      std::copy(DefaultPalette.begin(), DefaultPalette.end(), colours.begin());
      break;
    case 4:
      std::copy(descriptor.palette.begin(), descriptor.palette.begin() + 16, colours.begin());
      break;
    case 8:
      colours = ChosenPictureColours();
      break;
    default:
      colours = GreyPalette;
      break;
  }
  return colours;
}

}  // namespace

const std::string& PictureName() { return pictureName; }

uint32_t DecodedPictureRows() { return load.decodedRows; }

int16_t LoadPictureWith(const PictureReader& reader, const std::string& path, bool setPalette) {
  // A fresh descriptor: palette entries a reader does not fill stay black.
  PictureDescriptor descriptor;
  int16_t result = reader.ReadHeader(descriptor, path);
  if (result != PictureOk) return result;

  // Depths without a class, and sizes the store's geometry cannot hold.
  uint16_t pixelClass = PixelClassOf(descriptor.depth);
  if (pixelClass == 0 || descriptor.width > INT16_MAX || descriptor.height > INT16_MAX) {
    return PictureBadStructure;
  }
  // A transfer buffer that an effect could not get back is asked for again.
  if (StreamBuffer.buffer == nullptr) SetTransferBufferSize(32000);
  if (!PlanBatches(descriptor, pixelClass)) return PictureNoMemory;

  if (pixelClass == 8) {
    ColourCounts counts;
    result = CountColours(reader, descriptor, path, counts);
    if (result != PictureOk) return result;
    ChooseSixteenColours(descriptor.palette, counts);
  }

  descriptor.rowSink = descriptor.interlaced ? PlacedRowSink : StoreSink;
  AssignScreenColours(PictureColours(pixelClass, descriptor));
  load.planeBits = PlacePlaneBits(PlaneBitsOfPicture(pixelClass));
  const SixteenColours& screenColours = AssignedScreenColours();
  std::copy(screenColours.begin(), screenColours.end(), PicturePalette.begin());

  RewritePictureStore();
  if (descriptor.interlaced) CompleteStore();
  result = DeliverRows(reader, descriptor, path, pixelClass == 8);
  // The batches converted before a failed decode reach the store as well.
  WriteStagedRows();
  if (result == PictureOk && !descriptor.interlaced) CompleteStore();
  EndPictureStoreAccess();
  if (result != PictureOk) return result;
  // A file error matters only to a picture that reached the overflow file:
  // that one is not complete and is not shown.
  uint16_t fileError = TakeIoError();
  if (fileError != 0 && PictureStoreSize() > PictureStore.capacity) return static_cast<int16_t>(fileError);

  StreamBuffer.geometry = {static_cast<int16_t>(load.width), static_cast<int16_t>(load.height), 0, 0, 15, 4};
  if (setPalette) SetScreenPalette(PicturePalette);
  return PictureOk;
}

namespace {

// The directory part of a path without its closing backslash; a root keeps it.
std::string DirectoryOfPath(const std::string& path) {
  size_t end = path.find_last_of("\\/");
  if (end == std::string::npos) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
  }
  if (end == 0 || (end == 2 && path[1] == ':')) return path.substr(0, end + 1);
  return path.substr(0, end);
}

}  // namespace

uint16_t DetectPictureFormat(const std::string& path) {
  uint8_t b[10];
  {
    const PictureFileGuard file(path, 1000, false);
    if (!file.Open() || !ReadPictureExactly(b, sizeof b)) return UnknownFormat;
  }
  if (b[0] == 10 && b[1] < 6) return PcxFormat;
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return GifFormat;
  if ((b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A) ||
      (b[0] == 0x4D && b[1] == 0x4D && b[2] == 0x00 && b[3] == 0x2A)) {
    return TiffFormat;
  }
  if (b[0] == 'B' && b[1] == 'M') return BmpFormat;
  return UnknownFormat;
}

PictureReader ReaderOfFormat(uint16_t format) {
  switch (format) {
    case PcxFormat: return {pcx::ReadHeader, pcx::DecodeRows};
    case GifFormat: return {gif::ReadHeader, gif::DecodeRows};
    case TiffFormat: return {tiff::ReadHeader, tiff::DecodeRows};
    case BmpFormat: return {bmp::ReadHeader, bmp::DecodeRows};
    default: return {};
  }
}

int16_t LoadPicture(const std::string& path, bool setPalette) {
  CursorShape kept = MouseState.cursorShape;
  SetCursorShape(BusyCursor);
  PictureReader reader = ReaderOfFormat(DetectPictureFormat(path));
  int16_t result = reader.ReadHeader == nullptr ? PictureUnknownFormat : LoadPictureWith(reader, path, setPalette);
  SetCursorShape(kept);
  return result;
}

void StartPictureStore(int32_t pictureStoreSize) {
  OpenPictureStore(TempDirectory + "picture.tmp", pictureStoreSize);
  StreamBuffer.geometry = {static_cast<int16_t>(Graphics.largestX + 1),
                           static_cast<int16_t>(Graphics.largestY + 1), 0, 0,
                           static_cast<uint8_t>(Graphics.colourCount - 1), 4};
  const std::string noName = Utf8ToKamenicky("bez jména");
  if (PresentationPath.empty()) {
    FillBlankPicture(0);
    pictureName = noName;
    HideMouse();
    ClearDevice();
    ShowMouse();
    return;
  }
  if (LoadPicture(PresentationPath, true) != PictureOk) {
    FillBlankPicture(0);
    pictureName = noName;
    return;
  }
  pictureName = PresentationPath;
  std::string directory = DirectoryOfPath(PresentationPath);
  if (!directory.empty()) DosChangeDirectory(directory);
}
