// Text in the toolkit's own bitmap fonts: four proportional fonts read from
// the font file, drawn glyph by glyph through the planes in the current colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The font file beside the programs. Layout: 8 bytes, the (width in bytes,
// height) pairs of fonts 1 to 4; then for each font its 256-byte advance
// table followed by its 256 glyphs, glyph c at c * height * width bytes,
// column by column (for each byte column height bytes from the top row down,
// the leftmost pixel in the most significant bit).
inline constexpr const char* FontFileName = "mrqfont.fnt";
inline constexpr int FontCount = 4;
// The glyph buffer holds the glyphs of one font: 256 * width * height bytes.
inline constexpr uint16_t GlyphBufferBytes = 11500;

// Fonts of the toolkit by number.
inline constexpr uint8_t SmallFont = 1, DialogFont = 2, HelpTextFont = 3, HelpLineFont = 4;

// Results of OpenBitmapFonts.
enum FontResult : uint8_t {
  FontOk = 0,
  FontNoMemory = 1,    // the glyph buffer or the advance tables did not fit
  FontFileError = 2,   // the file could not be opened or read
  FontFileInvalid = 3, // sizes that do not fit the glyph buffer, or a short file
};

// Start-up step: no fonts, font 0 current and none loaded, background
// colour 0, transparent background.
void StartBitmapText();

// Reads the sizes and the four advance tables from the font file at dosPath
// (normally ProgramDirectory + FontFileName) into blocks of the memory arena
// and takes the glyph buffer; selects nothing. Glyphs are read later, one
// font at a time, when a glyph of a font that is not loaded is drawn.
// On failure nothing is kept and text cannot be drawn.
uint8_t OpenBitmapFonts(const std::string& dosPath);
// The same with the font file in the program directory, for the start-up of
// a program that draws views.
uint8_t OpenProgramFonts();
// True between a successful OpenBitmapFonts and ReleaseBitmapText.
bool BitmapFontsOpen();
// Gives back the glyph buffer and the advance tables (LeaveGraphics calls it).
void ReleaseBitmapText();

// Makes font n (1 to 4) current: its sizes, its advance table (any n other
// than 1, 2 or 3 selects font 4's table) and the text height mirror.
void SelectFont(uint8_t n);
uint8_t CurrentFont();

// Background of the glyphs: in opaque mode the clear pixels of each glyph
// column are written in the background colour; in transparent mode (the
// default) they are left alone and a space draws nothing.
void SetTextBackground(uint8_t colour, bool opaque);

// Sum of the current advance table over the characters (Kamenicky bytes).
uint16_t TextWidth(std::string_view text);
// Draws the text at (x, y), relative to the viewport, justified by the text
// alignment mirrors (horizontal 1 centre, 2 right; vertical 0 bottom,
// 1 centre, 2 top), in the colour mirror. Glyphs are clipped to the viewport.
void DrawText(std::string_view text, int16_t x, int16_t y);
// Draws one character at the pen, justified vertically only, and moves pen x
// by its advance.
void DrawCharAtPen(uint8_t c);

// For tests that measure texts in their places: called for every glyph that
// is drawn (spaces in transparent mode are not), with its character, the
// screen position of its top left corner before clipping, its advance and
// the font height; null for none.
using GlyphObserver = void (*)(uint8_t c, int x, int y, uint8_t advance, uint8_t height);
void SetGlyphObserver(GlyphObserver observer);
