#include "player/ui/hot_keys.h"

namespace {

// Alt plus "0" ... "Z": -(256 + scan code), except B, N and M, whose extended
// codes the keyboard turns into 48, 49 and 50. The seven characters between
// "9" and "A" have none.
constexpr int16_t AltCodes['Z' - '0' + 1] = {
    -385, -376, -377, -378, -379, -380, -381, -382, -383, -384,  // 0 to 9
    -1,   -1,   -1,   -1,   -1,   -1,   -1,                      // : ; < = > ? @
    -286, -48,  -302, -288, -274, -289, -290, -291, -279,        // A to I
    -292, -293, -294, -50,  -49,  -280, -281, -272, -275,        // J to R
    -287, -276, -278, -303, -273, -301, -277, -300,              // S to Z
};

}  // namespace

uint8_t HotKeyLetter(std::string_view text) {
  size_t tilde = text.find('~');
  size_t at = tilde == std::string_view::npos ? 0 : tilde + 1;
  if (at >= text.size()) return 0;
  uint8_t letter = static_cast<uint8_t>(text[at]);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
  return letter;
}

int16_t HotKeyCode(std::string_view text) {
  uint8_t letter = HotKeyLetter(text);
  if (letter < '0' || letter > 'Z') return -1;
  return AltCodes[letter - '0'];
}
