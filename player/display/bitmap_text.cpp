#include "player/display/bitmap_text.h"

#include <algorithm>

#include "platform/dos/dos_file.h"
#include "platform/dos/memory_arena.h"
#include "platform/video/vga_ports.h"
#include "player/base/directories.h"
#include "player/base/graphics_state.h"
#include "player/input/mouse.h"

namespace {

constexpr uint16_t CharacterCount = 256;
constexpr uint32_t HeaderBytes = 8;
constexpr uint8_t Space = 32;

constexpr uint8_t GraphicsFunction = 3, GraphicsMode = 5, GraphicsDontCare = 7, GraphicsBitMask = 8;

struct FontSize {
  uint8_t widthBytes = 0;
  uint8_t height = 0;
};

// The bitmap text state of the toolkit.
struct BitmapFont {
  FontSize sizes[FontCount];
  // Blocks of the memory arena: the advance tables, 256 bytes each, and the
  // glyph buffer of GlyphBufferBytes holding the glyphs of loadedFont.
  uint8_t* advances[FontCount] = {};
  uint8_t* glyphs = nullptr;
  std::string path;    // DOS path of the font file
  uint16_t count = 0;  // characters per font; 0 while no fonts are open
  uint8_t currentFont = 0;
  uint8_t loadedFont = 0;  // 0: the buffer holds no font
  uint8_t widthBytes = 0, height = 0;  // of the current font
  const uint8_t* advance = nullptr;    // the current advance table
  uint8_t backgroundColour = 0;
  bool opaque = false;
};

BitmapFont text;
GlyphObserver glyphObserver = nullptr;

void SetGraphicsRegister(uint8_t index, uint8_t value) {
  VgaOutPort(PortGraphicsIndex, index);
  VgaOutPort(PortGraphicsData, value);
}

// Index 0..3 of font n: any n other than 1, 2 or 3 is font 4.
int FontIndex(uint8_t n) { return n >= 1 && n <= 3 ? n - 1 : 3; }

// File position of the glyphs of font n: 8 + count + start(n), where
// start(n) = count * ((n - 1) + the glyph bytes per character of the fonts before n).
uint32_t GlyphPosition(int index) {
  uint32_t perCharacter = static_cast<uint32_t>(index);
  for (int k = 0; k < index; ++k) perCharacter += uint32_t{text.sizes[k].widthBytes} * text.sizes[k].height;
  return HeaderBytes + text.count + text.count * perCharacter;
}

uint32_t GlyphBytes(const FontSize& size) { return uint32_t{CharacterCount} * size.widthBytes * size.height; }

// Brings the current font's glyphs into the buffer; false when they cannot
// be read (the buffer then holds no font).
bool LoadCurrentFont() {
  if (text.count == 0 || text.currentFont == 0) return false;
  if (text.loadedFont == text.currentFont) return true;
  text.loadedFont = 0;
  int index = FontIndex(text.currentFont);
  DosHandle file = NoDosHandle;
  if (DosOpen(text.path, DosOpenMode::Read, &file) != DosOk) return false;
  bool read = DosSeek(file, GlyphPosition(index)) == DosOk &&
              DosRead(file, text.glyphs, GlyphBytes(text.sizes[index]), nullptr) == DosOk;
  DosClose(file);
  if (read) text.loadedFont = text.currentFont;
  return read;
}

// Writes the colour mirror through mask at a byte of video memory; the read
// before it loads the latches, which keep the pixels outside the mask.
void WriteMasked(uint16_t offset, uint8_t mask, uint8_t colour) {
  if (mask == 0) return;
  SetGraphicsRegister(GraphicsBitMask, mask);
  VgaReadMemory(offset);
  VgaWriteMemory(offset, colour);
}

// Writes a glyph byte that starts shift pixels into the byte at offset; only
// the pixels in keep (of that byte) and keepNext (of the next) are written.
void WriteAcross(uint16_t offset, uint8_t bits, int shift, uint8_t colour, uint8_t keep, uint8_t keepNext) {
  WriteMasked(offset, static_cast<uint8_t>((bits >> shift) & keep), colour);
  if (shift != 0) {
    WriteMasked(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>((bits << (8 - shift)) & keepNext), colour);
  }
}

// The pixels of screen byte column byteX (leftmost in the most significant
// bit) that lie between x1 and x2.
uint8_t PixelsBetween(int byteX, int x1, int x2) {
  uint8_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    int x = 8 * byteX + i;
    if (x >= x1 && x <= x2) mask = static_cast<uint8_t>(mask | (0x80 >> i));
  }
  return mask;
}

// Draws glyph c with its top-left corner at (x, y), relative to the
// viewport. Only its pixels inside the viewport are drawn, so that a text
// never leaves the view it belongs to nor wraps round the screen.
void DrawGlyph(uint8_t c, int16_t x, int16_t y) {
  if (c == Space && !text.opaque) return;
  if (!LoadCurrentFont()) return;
  const int clipX1 = std::max<int>(0, Graphics.viewportX1), clipX2 = std::min<int>(Graphics.largestX, Graphics.viewportX2);
  const int clipY1 = std::max<int>(0, Graphics.viewportY1), clipY2 = std::min<int>(Graphics.largestY, Graphics.viewportY2);
  const int sx = x + Graphics.viewportX1;
  const int sy = y + Graphics.viewportY1;
  if (glyphObserver != nullptr) glyphObserver(c, sx, sy, text.advance[c], text.height);
  const int shift = sx & 7;
  uint8_t advance = text.advance[c];
  const uint8_t* glyph = text.glyphs + uint32_t{c} * text.height * text.widthBytes;
  if (sx > clipX2 || sx + 8 * text.widthBytes + 8 <= clipX1 || sy > clipY2 || sy + text.height <= clipY1) return;

  // Interrupts need not be held off here: the emulated mouse cursor is an
  // overlay of the display that never programs the controller or touches
  // video memory.
  SetGraphicsRegister(GraphicsMode, 0x0A);  // write mode 2, read mode 1
  SetGraphicsRegister(GraphicsFunction, 0);
  SetGraphicsRegister(GraphicsDontCare, 0);
  for (int column = 0; column < text.widthBytes; ++column) {
    // The byte column of the column's first pixel, rounding down for negative x.
    const int byteX = (sx + 8 * column) >> 3;
    const uint8_t keep = PixelsBetween(byteX, clipX1, clipX2);
    const uint8_t keepNext = PixelsBetween(byteX + 1, clipX1, clipX2);
    if (keep == 0 && keepNext == 0) continue;
    // The background covers the pixels of the advance that fall in this column.
    int covered = advance - 8 * column;
    uint8_t background = covered <= 0 ? 0 : covered >= 8 ? 0xFF : static_cast<uint8_t>(0xFF00 >> covered);
    for (int row = 0; row < text.height; ++row) {
      const int screenY = sy + row;
      if (screenY < clipY1 || screenY > clipY2) continue;
      const uint16_t offset = static_cast<uint16_t>(screenY * 80 + byteX);
      uint8_t bits = glyph[column * text.height + row];
      WriteAcross(offset, bits, shift, Graphics.colour, keep, keepNext);
      if (text.opaque) {
        WriteAcross(offset, static_cast<uint8_t>(background & ~bits), shift, text.backgroundColour, keep, keepNext);
      }
    }
  }
  SetGraphicsRegister(GraphicsBitMask, 0xFF);
  SetGraphicsRegister(GraphicsMode, 0);
  SetGraphicsRegister(GraphicsFunction, 0);
  SetGraphicsRegister(GraphicsDontCare, 0x0F);
}

// The vertical justification of the text alignment mirrors applied to y.
int16_t JustifiedY(int16_t y) {
  if (Graphics.verticalJustify == 0) return static_cast<int16_t>(y - text.height);
  if (Graphics.verticalJustify == 1) return static_cast<int16_t>(y - text.height / 2);
  return y;
}

}  // namespace

void StartBitmapText() {
  // The blocks of an earlier run belonged to an arena that the start of
  // the memory has replaced: they are forgotten, not freed.
  text = BitmapFont{};
}

uint8_t OpenBitmapFonts(const std::string& dosPath) {
  ReleaseBitmapText();
  DosHandle file = NoDosHandle;
  if (DosOpen(dosPath, DosOpenMode::Read, &file) != DosOk) return FontFileError;
  uint8_t header[HeaderBytes];
  uint32_t fileSize = 0;
  uint8_t result = FontOk;
  uint16_t error = DosRead(file, header, HeaderBytes, nullptr);
  if (error == DosOk) error = DosFileSize(file, &fileSize);
  if (error != DosOk) result = error == DosReadPastEnd ? FontFileInvalid : FontFileError;
  uint32_t position = HeaderBytes;
  for (int k = 0; k < FontCount && result == FontOk; ++k) {
    text.sizes[k] = FontSize{header[2 * k], header[2 * k + 1]};
    uint32_t glyphBytes = GlyphBytes(text.sizes[k]);
    if (glyphBytes == 0 || glyphBytes > GlyphBufferBytes || position + CharacterCount + glyphBytes > fileSize) {
      result = FontFileInvalid;
    } else if ((text.advances[k] = static_cast<uint8_t*>(AllocateMemory(CharacterCount))) == nullptr) {
      result = FontNoMemory;
    } else if (DosSeek(file, position) != DosOk ||
               DosRead(file, text.advances[k], CharacterCount, nullptr) != DosOk) {
      result = FontFileError;
    }
    position += CharacterCount + glyphBytes;
  }
  DosClose(file);
  if (result == FontOk && (text.glyphs = static_cast<uint8_t*>(AllocateMemory(GlyphBufferBytes))) == nullptr) {
    result = FontNoMemory;
  }
  if (result != FontOk) {
    ReleaseBitmapText();
    return result;
  }
  text.path = dosPath;
  text.count = CharacterCount;
  return FontOk;
}

uint8_t OpenProgramFonts() { return OpenBitmapFonts(ProgramDirectory + FontFileName); }

bool BitmapFontsOpen() { return text.count != 0; }

void ReleaseBitmapText() {
  if (text.glyphs != nullptr) FreeMemory(text.glyphs, GlyphBufferBytes);
  text.glyphs = nullptr;
  for (uint8_t*& table : text.advances) {
    if (table != nullptr) FreeMemory(table, CharacterCount);
    table = nullptr;
  }
  for (FontSize& size : text.sizes) size = FontSize{};
  text.count = 0;
  text.currentFont = 0;
  text.loadedFont = 0;
  text.widthBytes = 0;
  text.height = 0;
  text.advance = nullptr;
}

void SelectFont(uint8_t n) {
  int index = FontIndex(n);
  text.currentFont = static_cast<uint8_t>(index + 1);
  text.widthBytes = text.sizes[index].widthBytes;
  text.height = text.sizes[index].height;
  text.advance = text.advances[index];
  Graphics.textHeight = text.height;
}

uint8_t CurrentFont() { return text.currentFont; }

void SetTextBackground(uint8_t colour, bool opaque) {
  text.backgroundColour = colour & 0x0F;
  text.opaque = opaque;
}

uint16_t TextWidth(std::string_view s) {
  if (text.advance == nullptr) return 0;
  uint16_t width = 0;  // a 16-bit sum, as the pen's coordinates are
  for (char c : s) width = static_cast<uint16_t>(width + text.advance[static_cast<uint8_t>(c)]);
  return width;
}

void DrawText(std::string_view s, int16_t x, int16_t y) {
  if (text.advance == nullptr) return;
  uint16_t width = TextWidth(s);
  if (Graphics.horizontalJustify == 1) x = static_cast<int16_t>(x - static_cast<int16_t>(width) / 2);
  if (Graphics.horizontalJustify == 2) x = static_cast<int16_t>(x - width);
  y = JustifiedY(y);
  HideMouse();
  for (char ch : s) {
    uint8_t c = static_cast<uint8_t>(ch);
    DrawGlyph(c, x, y);
    x = static_cast<int16_t>(x + text.advance[c]);
  }
  ShowMouse();
}

void DrawCharAtPen(uint8_t c) {
  if (text.advance == nullptr) return;
  HideMouse();
  DrawGlyph(c, Graphics.penX, JustifiedY(Graphics.penY));
  ShowMouse();
  Graphics.penX = static_cast<int16_t>(Graphics.penX + text.advance[c]);
}

void SetGlyphObserver(GlyphObserver observer) { glyphObserver = observer; }
