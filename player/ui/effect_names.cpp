/*
 * Looks up effect names and menu items in one table and formats display times. The kind chooses
 * between the draw and the erase column, and each lookup translates the text and then converts it
 * from UTF-8 to the Kamenicky code page. Numbers outside 1 to 13 give an empty string before the
 * table is touched.
 */
#include "player/ui/effect_names.h"

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "player/ui/view_drawing.h"

namespace {

// The name columns are plain text for the slide table; the item columns carry the "~" marks for
// the menus.
struct EffectTexts {
  const char* drawName;
  const char* eraseName;
  const char* drawItem;
  const char* eraseItem;
};

// Effects 1 to 13, in UTF-8.
constexpr EffectTexts Effects[13] = {
    {"", "", N_("~B~ez efektu"), N_("~B~ez efektu")},
    {N_("Rozsvícení"), N_("Zhasnutí"), N_("Rozsvíce~n~í"), N_("Zhasnu~t~í")},
    {N_("Shora a zdola"), N_("Shora a zdola"), N_("S~h~ora a zdola"), N_("S~h~ora a zdola")},
    {N_("Od středu"), N_("Od středu"), N_("Od ~s~tředu"), N_("Od ~s~tředu")},
    {N_("Zdola"), N_("Zdola"), N_("~Z~dola"), N_("~Z~dola")},
    {N_("Shora"), N_("Shora"), N_("Sh~o~ra"), N_("Sh~o~ra")},
    {N_("Zprava"), N_("Zprava"), N_("Z~p~rava"), N_("Z~p~rava")},
    {N_("Šnek dovnitř"), N_("Šnek dovnitř"), N_("Šnek ~d~ovnitř"), N_("Šnek ~d~ovnitř")},
    {N_("Šnek ven"), N_("Šnek ven"), N_("Šnek ~v~en"), N_("Šnek ~v~en")},
    {N_("Šachovnice 1"), N_("Šachovnice 1"), N_("Šachovnice ~1~"), N_("Šachovnice ~1~")},
    {N_("Šachovnice 2"), N_("Šachovnice 2"), N_("Šachovnice ~2~"), N_("Šachovnice ~2~")},
    {N_("Žaluzie"), N_("Žaluzie"), N_("Ž~a~luzie"), N_("Ž~a~luzie")},
    {N_("Nesmazávat"), N_("Nesmazávat"), "", N_("Ne~s~mazávat")},
};

}  // namespace

std::string EffectName(uint16_t number, int kind) {
  if (number < 1 || number > 13) return {};
  // Effects count from 1 and the array from 0, so effect 5 is read from Effects[4].
  const EffectTexts& texts = Effects[number - 1];
  return Utf8ToKamenicky(_(kind == DrawKind ? texts.drawName : texts.eraseName));
}

std::string EffectMenuItem(uint16_t number, int kind) {
  if (number < 1 || number > 13) return {};
  const EffectTexts& texts = Effects[number - 1];
  return Utf8ToKamenicky(_(kind == DrawKind ? texts.drawItem : texts.eraseItem));
}

std::string TimeText(uint8_t time) {
  if (time == 0) return {};
  if (time == 255) return _("     nek.");
  const std::string digitBlank(1, static_cast<char>(GlyphDigitBlank));
  // At most 254 gets here, which is 4 minutes 14 seconds, so minutes need one digit and only
  // seconds need padding. For example, 75 gives "1 min 15 s", while 65 gets a digit blank before
  // the 5.
  int minutes = time / 60, seconds = time % 60;
  std::string secondsText = (seconds < 10 ? digitBlank : std::string()) + std::to_string(seconds);
  std::string minutesText = minutes > 0 ? std::to_string(minutes) : digitBlank;
  // Below one minute, blanks replace the minute digit and its unit, to keep the seconds in their
  // column.
  std::string separator = minutes > 0 ? " min " : digitBlank + digitBlank + digitBlank + digitBlank;
  return minutesText + separator + secondsText + " s";
}
