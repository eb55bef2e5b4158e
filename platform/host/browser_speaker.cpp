// The PC speaker of the browser build: a square wave from the page's Web
// Audio, at the frequency the timer chip's divisor gives.
#include <emscripten.h>

#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

constexpr uint32_t TimerHz = 1193180;

// The page keeps one oscillator; browsers let audio start only after the
// user touched the page, and until then the tones are silent.
EM_JS(void, PageTone, (double hertz), {
  const page = Module.mrqPage;
  if (!page.audio) {
    const Context = self.AudioContext || self.webkitAudioContext;
    if (!Context) return;
    page.audio = new Context();
    page.gain = page.audio.createGain();
    page.gain.gain.value = 0.12;
    page.gain.connect(page.audio.destination);
  }
  if (page.oscillator) {
    page.oscillator.stop();
    page.oscillator = null;
  }
  if (hertz <= 0) return;
  page.oscillator = page.audio.createOscillator();
  page.oscillator.type = "square";
  page.oscillator.frequency.value = hertz;
  page.oscillator.connect(page.gain);
  page.oscillator.start();
});

}  // namespace

void StartSpeaker() {}

void Sound(uint16_t hertz) {
  if (hertz == 0) {
    NoSound();
    return;
  }
  // The timer chip divides its clock by a 16-bit count (0 meaning 65536).
  uint32_t divisor = (TimerHz / hertz) & 0xFFFF;
  if (divisor == 0) divisor = 0x10000;
  // With the virtual clock a tone would last no real time at all.
  if (Machine().clock == ClockKind::Real) PageTone(static_cast<double>(TimerHz) / divisor);
}

void NoSound() { PageTone(0); }

void Tone(uint16_t hertz, uint32_t ms) {
  Sound(hertz);
  PauseMs(ms);
  NoSound();
}
