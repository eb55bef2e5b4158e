/*
 * Turns effect numbers and display times into screen text. Both name lookups read one table, in
 * which effect n is entry n - 1; the texts stay in UTF-8 and are converted on each call.
 */
#include "player/ui/effect_names.h"

#include "platform/dos/codepage.h"
#include "player/ui/view_drawing.h"

namespace {

// The items carry hot letter marks, the names do not.
struct EffectTexts {
  const char* drawName;
  const char* eraseName;
  const char* drawItem;
  const char* eraseItem;
};

// Effects 1 to 13, in UTF-8.
constexpr EffectTexts Effects[13] = {
    {"", "", "~B~ez efektu", "~B~ez efektu"},
    {"Rozsvícení", "Zhasnutí", "Rozsvíce~n~í", "Zhasnu~t~í"},
    {"Shora a zdola", "Shora a zdola", "S~h~ora a zdola", "S~h~ora a zdola"},
    {"Od středu", "Od středu", "Od ~s~tředu", "Od ~s~tředu"},
    {"Zdola", "Zdola", "~Z~dola", "~Z~dola"},
    {"Shora", "Shora", "Sh~o~ra", "Sh~o~ra"},
    {"Zprava", "Zprava", "Z~p~rava", "Z~p~rava"},
    {"Šnek dovnitř", "Šnek dovnitř", "Šnek ~d~ovnitř", "Šnek ~d~ovnitř"},
    {"Šnek ven", "Šnek ven", "Šnek ~v~en", "Šnek ~v~en"},
    {"Šachovnice 1", "Šachovnice 1", "Šachovnice ~1~", "Šachovnice ~1~"},
    {"Šachovnice 2", "Šachovnice 2", "Šachovnice ~2~", "Šachovnice ~2~"},
    {"Žaluzie", "Žaluzie", "Ž~a~luzie", "Ž~a~luzie"},
    {"Nesmazávat", "Nesmazávat", "", "Ne~s~mazávat"},
};

}  // namespace

std::string EffectName(uint16_t number, int kind) {
  // Checked before the subtraction: 0 would give index -1, and 14 would read past the table.
  if (number < 1 || number > 13) return {};
  const EffectTexts& texts = Effects[number - 1];
  return Utf8ToKamenicky(kind == DrawKind ? texts.drawName : texts.eraseName);
}

std::string EffectMenuItem(uint16_t number, int kind) {
  if (number < 1 || number > 13) return {};
  const EffectTexts& texts = Effects[number - 1];
  return Utf8ToKamenicky(kind == DrawKind ? texts.drawItem : texts.eraseItem);
}

// 255 is taken out before the division. The longest time left, 254, is 4 min 14 s, so minutes need
// one digit; 65 gives "1 min", a blank in place of the tens digit, then "5 s".
std::string TimeText(uint8_t time) {
  if (time == 0) return {};
  if (time == 255) return "     nek.";
  const std::string digitBlank(1, static_cast<char>(GlyphDigitBlank));
  int minutes = time / 60, seconds = time % 60;
  std::string secondsText = (seconds < 10 ? digitBlank : std::string()) + std::to_string(seconds);
  std::string minutesText = minutes > 0 ? std::to_string(minutes) : digitBlank;
  std::string separator = minutes > 0 ? " min " : digitBlank + digitBlank + digitBlank + digitBlank;
  return minutesText + separator + secondsText + " s";
}
