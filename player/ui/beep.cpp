/*
 * One switch turns a beep kind into the frequency and length passed to Tone.
 */
#include "player/ui/beep.h"

#include "platform/devices/speaker.h"

void Beep(uint8_t kind) {
  switch (kind) {
    case BeepLow:
      Tone(40, 400);
      break;
    case BeepMiddle:
      Tone(100, 500);
      break;
    case BeepRefusal:
      Tone(1000, 5);
      break;
    default:
      break;
  }
}
