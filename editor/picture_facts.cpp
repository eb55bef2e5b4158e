/*
 * Tests a picture file with the player's own loader and puts the outcome into words.
 * ReadPictureFacts collects the format, the header's values and the load result; FactsInLines and
 * FactsInOneLine only phrase them, for a narrow column and for a single line. Texts are put
 * together in UTF-8 and converted to Kamenicky once, in the return statements.
 */
#include "editor/picture_facts.h"

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "player/base/io_error.h"
#include "player/pictures/picture_loader.h"

namespace {

// An unrecognised format gives an empty name, on which FactsInLines leaves out its format line.
std::string FormatName(uint16_t format) {
  switch (format) {
    case PcxFormat: return "PCX";
    case GifFormat: return "GIF";
    case TiffFormat: return "TIFF";
    case BmpFormat: return "BMP";
    default: return "";
  }
}

// Why a load failed, in lines broken at '\r' (UTF-8).
const char* LoadProblem(int16_t result) {
  switch (result) {
    case PictureOpenFailed: return _("soubor nelze otevřít");
    case PictureBadStructure: return _("poškozená nebo\rnepodporovaná struktura");
    case PictureTruncated: return _("soubor je zkrácený\rnebo poškozený");
    case PictureNoMemory: return _("nedostatek paměti");
    case PictureUnknownFormat: return _("není to obrázek\rPCX, GIF, TIFF ani BMP");
    default: return _("obrázek nelze načíst");
  }
}

// Why a load failed, on one line (UTF-8).
const char* ShortLoadProblem(int16_t result) {
  switch (result) {
    case PictureOpenFailed: return _("soubor nelze otevřít");
    case PictureBadStructure: return _("vadná nebo nepodporovaná struktura");
    case PictureTruncated: return _("soubor je zkrácený nebo poškozený");
    case PictureNoMemory: return _("nedostatek paměti");
    case PictureUnknownFormat: return _("není to PCX, GIF, TIFF ani BMP");
    default: return _("obrázek nelze načíst");
  }
}

// Colours of a depth: 2 to the depth, and "16,7 milionu" for 24 bits.
std::string ColoursText(uint16_t depth) {
  // Deep pictures are dealt with before the shift, which keeps its count below 24. Depth 4 gives 1
  // << 4 = 16.
  if (depth >= 24) return _("16,7 milionu barev");
  if (depth == 0) return "";
  const long colours = 1L << depth;
  // Czech uses a different plural for 2 to 4: depths 1 and 2 give "2 barvy" and "4 barvy", depth 4
  // gives "16 barev".
  return WithNumbers(colours < 5 ? _("%d barvy") : _("%d barev"), {colours});
}

}  // namespace

PictureFacts ReadPictureFacts(const std::string& dosPath) {
  PictureFacts facts;
  uint16_t format = DetectPictureFormat(dosPath);
  facts.format = FormatName(format);
  PictureDescriptor descriptor;
  PictureReader reader = ReaderOfFormat(format);
  // The header is read apart from the loading, so a file with a good header and damaged data still
  // shows its size and depth beside the reason.
  if (reader.ReadHeader != nullptr && reader.ReadHeader(descriptor, dosPath) == PictureOk) {
    facts.headerRead = true;
    facts.width = descriptor.width;
    facts.height = descriptor.height;
    facts.depth = descriptor.depth;
  }
  // A file of unknown format is not loaded at all. After a successful load the picture is in the
  // picture store, where PreviewOfStoredPicture finds it.
  facts.result = format == UnknownFormat ? PictureUnknownFormat : LoadPicture(dosPath, false);
  // Fetches a pending I/O error and drops it, so that a later check does not take it for its own;
  // result already tells of the failure.
  TakeIoError();
  return facts;
}

std::string FactsInLines(const PictureFacts& facts) {
  std::string text;
  if (!facts.format.empty()) text = _("Formát: ") + facts.format + "\r";
  if (facts.headerRead) {
    text += WithNumbers(_("%d x %d bodů"), {facts.width, facts.height}) + "\r" +
            WithNumbers(_("Hloubka: %d bitů"), {facts.depth}) + "\r";
  }
  // The leading '\r' sets the verdict off from the facts by a blank line.
  text += facts.result == PictureOk ? std::string(_("\rPřehrávač obrázek\rzobrazí."))
                                    : std::string(_("\rNelze zobrazit:\r")) + LoadProblem(facts.result);
  return Utf8ToKamenicky(text);
}

std::string FactsInOneLine(const PictureFacts& facts) {
  // A failure replaces the facts altogether. Unknown formats end here too, so the text below
  // always starts with a format name.
  if (facts.result != PictureOk) return Utf8ToKamenicky(std::string(_("nezobrazí se: ")) + ShortLoadProblem(facts.result));
  std::string text = facts.format;
  if (facts.headerRead) {
    text += ", " + WithNumbers(_("%d x %d bodů"), {facts.width, facts.height});
    std::string colours = ColoursText(facts.depth);
    if (!colours.empty()) text += ", " + colours;
  }
  return Utf8ToKamenicky(text);
}
