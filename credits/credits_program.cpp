#include "credits/credits_program.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_clock.h"
#include "platform/dos/text_screen.h"

namespace {

// Writes the characters one by one, each after a pause.
void TypeSlowly(std::string_view text, uint32_t pauseMs) {
  for (char character : text) {
    PauseMs(pauseMs);
    TextWrite(std::string_view(&character, 1));
  }
}

}  // namespace

int RunCredits() {
  TextClearScreen();
  for (int line = 0; line < 10; ++line) TextWriteLine();
  TextWrite(std::string(23, ' ') + "S");
  TypeSlowly("POUSTIM HRU ", 100);
  TypeSlowly("SAM V TEMNOTE ", 200);
  PauseMs(100);
  // The blanks run over the end of row 11: the wrap puts K at row 12, column 17.
  TextWrite(std::string(46, ' ') + "K");
  TextWrite("T");
  TypeSlowly("EROU NAPROGRAMOVAL ", 100);
  TypeSlowly("ROBO TVURCE VELIKAN NASI DOBY ", 300);
  PauseMs(2000);
  return 0;
}
