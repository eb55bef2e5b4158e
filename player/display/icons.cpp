#include "player/display/icons.h"

#include "platform/dos/dos_file.h"
#include "platform/graphics/graphics.h"
#include "player/display/drawing.h"
#include "player/input/mouse.h"

uint8_t IconColours[4] = {};

namespace {

constexpr uint32_t IconFileHeaderBytes = 1;  // the icon count

uint8_t* imageBuffer = nullptr;  // IconImageBufferBytes of the arena, taken at the first icon drawn

uint16_t RowBytes(uint16_t width) { return static_cast<uint16_t>((width + 3) / 4); }
uint32_t RecordBytes(uint16_t width, uint16_t height) { return 2 + uint32_t{RowBytes(width)} * height; }
uint32_t ImageBytes(uint16_t width, uint16_t height) { return 4 + 4 * ((uint32_t{width} + 7) / 8) * height; }

// Reads record number - 1 of the icon file into data.
bool ReadIcon(const IconSet& set, uint8_t number, uint8_t* data) {
  DosHandle file = NoDosHandle;
  if (DosOpen(set.path, DosOpenMode::Read, &file) != DosOk) return false;
  bool read = DosSeek(file, (uint32_t{number} - 1) * set.recordSize + IconFileHeaderBytes) == DosOk &&
              DosRead(file, data, set.recordSize, nullptr) == DosOk;
  DosClose(file);
  return read;
}

// The cached record of icon number, read into the first node when no node holds it.
const uint8_t* CachedIcon(IconSet& set, uint8_t number) {
  for (IconCacheNode* node = set.cache.get(); node != nullptr; node = node->next.get()) {
    if (node->number == number) return node->data.Data();
  }
  IconCacheNode* first = set.cache.get();
  if (first == nullptr) return nullptr;
  first->number = number;
  if (ReadIcon(set, number, first->data.Data())) return first->data.Data();
  first->number = 0;
  return nullptr;
}

// The icon record in the library's image format: header words width - 1 and
// height - 1, then per row four plane sections, bit 3 of the colour first.
void ConvertIcon(const uint8_t* icon, uint8_t* image) {
  uint16_t width = static_cast<uint16_t>(icon[0] + 1), height = static_cast<uint16_t>(icon[1] + 1);
  uint16_t sectionBytes = static_cast<uint16_t>((width + 7) / 8);
  image[0] = icon[0];
  image[1] = 0;
  image[2] = icon[1];
  image[3] = 0;
  uint8_t* out = image + 4;
  const uint8_t* row = icon + 2;
  for (uint16_t y = 0; y < height; ++y) {
    for (uint16_t i = 0; i < 4 * sectionBytes; ++i) out[i] = 0;
    for (uint16_t x = 0; x < width; ++x) {
      uint8_t value = (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
      uint8_t colour = IconColours[value];
      for (int bit = 3; bit >= 0; --bit) {
        if (colour & (1 << bit)) out[(3 - bit) * sectionBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    out += 4 * sectionBytes;
    row += RowBytes(width);
  }
}

}  // namespace

void StartIcons() {
  IconColours[0] = FrameColour;
  IconColours[1] = ShadowColour;
  IconColours[2] = FaceColour;
  IconColours[3] = LightColour;
  imageBuffer = nullptr;  // a block of an earlier arena: forgotten, not freed
}

uint8_t OpenIconSet(IconSet& set, const std::string& dosPath, uint8_t cacheNodes) {
  CloseIconSet(set);
  DosHandle file = NoDosHandle;
  if (DosOpen(dosPath, DosOpenMode::Read, &file) != DosOk) return IconFileError;
  uint8_t head[3];
  uint32_t fileSize = 0;
  uint16_t error = DosRead(file, head, sizeof head, nullptr);
  if (error == DosOk) error = DosFileSize(file, &fileSize);
  DosClose(file);
  if (error != DosOk) return error == DosReadPastEnd ? IconFileInvalid : IconFileError;
  uint16_t width = static_cast<uint16_t>(head[1] + 1), height = static_cast<uint16_t>(head[2] + 1);
  uint32_t recordSize = RecordBytes(width, height);
  if (head[0] == 0 || ImageBytes(width, height) > IconImageBufferBytes ||
      IconFileHeaderBytes + head[0] * recordSize > fileSize) {
    return IconFileInvalid;
  }
  set.count = head[0];
  set.width = width;
  set.height = height;
  set.recordSize = static_cast<uint16_t>(recordSize);
  set.path = dosPath;

  // Nodes are linked in front, so the last one made (icon 1) is the first.
  uint8_t nodes = cacheNodes == 0 ? 1 : cacheNodes;
  for (int i = nodes; i >= 1; --i) {
    auto node = std::make_unique<IconCacheNode>();
    if (!node->data.Allocate(recordSize)) {
      CloseIconSet(set);
      return IconNoMemory;
    }
    if (i <= set.count) {
      if (!ReadIcon(set, static_cast<uint8_t>(i), node->data.Data())) {
        CloseIconSet(set);
        return IconFileError;
      }
      node->number = static_cast<uint8_t>(i);
    }
    node->next = std::move(set.cache);
    set.cache = std::move(node);
  }
  return IconOk;
}

void CloseIconSet(IconSet& set) {
  // Unlinked one node at a time, so a long list is not freed by deep recursion.
  while (set.cache != nullptr) set.cache = std::move(set.cache->next);
  set = IconSet{};
}

void DrawIcon(int16_t x, int16_t y, uint8_t number, IconSet& set) {
  if (number == 0 || number > set.count) return;
  const uint8_t* icon = CachedIcon(set, number);
  if (icon == nullptr) return;
  // Every record of a set has the size of the first; one that says otherwise
  // is not drawn rather than read past its end.
  if (icon[0] + 1 != set.width || icon[1] + 1 != set.height) return;
  if (imageBuffer == nullptr) imageBuffer = static_cast<uint8_t*>(AllocateMemory(IconImageBufferBytes));
  if (imageBuffer == nullptr) return;
  ConvertIcon(icon, imageBuffer);
  HideMouse();
  PutImage(x - set.width / 2, y - set.height / 2, imageBuffer, CopyPut);
  ShowMouse();
}

void ReleaseIconBuffer() {
  if (imageBuffer != nullptr) FreeMemory(imageBuffer, IconImageBufferBytes);
  imageBuffer = nullptr;
}
