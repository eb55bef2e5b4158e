#include "platform/devices/speaker.h"

#include <SDL.h>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"

namespace {

constexpr int SampleRate = 44100;
constexpr int16_t Amplitude = 4000;
constexpr uint32_t TimerHz = 1193180;

struct Speaker {
  bool tried = false;  // the audio device was looked for
  SDL_AudioDeviceID device = 0;
  std::atomic<uint32_t> hertzTimes100{0};  // 0: silent; read by the audio thread
  uint64_t phase = 0;                      // audio thread only
};

Speaker* speaker = nullptr;

void FillAudio(void* userData, Uint8* stream, int length) {
  auto* state = static_cast<Speaker*>(userData);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  int count = length / static_cast<int>(sizeof(int16_t));
  uint64_t hertz100 = state->hertzTimes100.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    if (hertz100 == 0) {
      samples[i] = 0;
      continue;
    }
    // phase counts hundredths of a cycle times the sample rate.
    state->phase = (state->phase + hertz100) % (uint64_t{100} * SampleRate);
    samples[i] = state->phase < uint64_t{50} * SampleRate ? Amplitude : -Amplitude;
  }
}

// Opens the audio device on the first tone. Audio libraries may complain on
// stderr when there is no sound hardware; the speaker stays silent instead.
void OpenAudio() {
  speaker->tried = true;
  int savedError = dup(STDERR_FILENO);
  int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedError >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = FillAudio;
    wanted.userdata = speaker;
    speaker->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (speaker->device != 0) SDL_PauseAudioDevice(speaker->device, 0);
  }
  if (savedError >= 0 && nothing >= 0) dup2(savedError, STDERR_FILENO);
  if (savedError >= 0) close(savedError);
  if (nothing >= 0) close(nothing);
}

}  // namespace

void StartSpeaker() {
  if (speaker == nullptr) speaker = new Speaker;
  speaker->hertzTimes100 = 0;
}

void Sound(uint16_t hertz) {
  if (speaker == nullptr) StartSpeaker();
  if (hertz == 0) {
    NoSound();
    return;
  }
  // The timer chip divides its clock by a 16-bit count (0 meaning 65536):
  // the tone is the frequency that count gives.
  uint32_t divisor = (TimerHz / hertz) & 0xFFFF;
  if (divisor == 0) divisor = 0x10000;
  speaker->hertzTimes100 = static_cast<uint32_t>(uint64_t{TimerHz} * 100 / divisor);
  // With the virtual clock a tone would last no real time at all.
  if (!speaker->tried && Machine().clock == ClockKind::Real) OpenAudio();
}

void NoSound() {
  if (speaker != nullptr) speaker->hertzTimes100 = 0;
}

void Tone(uint16_t hertz, uint32_t ms) {
  Sound(hertz);
  PauseMs(ms);
  NoSound();
}
