// The PC speaker: a square wave through the host's audio when it has a
// device; without one the tones are silent but take their time all the same.
#pragma once

#include <cstdint>

void StartSpeaker();
void Sound(uint16_t hertz);   // starts a tone that lasts until NoSound
void NoSound();
// Sound, PauseMs, NoSound.
void Tone(uint16_t hertz, uint32_t ms);
