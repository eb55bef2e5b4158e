// The editor's undo and redo: every change of the slides kept as the bytes
// it replaced and the bytes it put in their place, back to the slides as loaded.
#pragma once

#include <cstdint>
#include <string>

// Forgets every step: the slides as they stand now (their records, as
// SlideBytes gives them) are the oldest state, with the current slide at
// the position (from 1).
void StartHistory(const std::string& slides, int16_t position);

// Called after every event with the slides and the current position: when
// the slides differ from the state noted last, that change becomes the
// newest step (the steps undone before it are dropped); otherwise only the
// position is noted.
void NoteSlides(const std::string& slides, int16_t position);

// The slides before the newest step and the position the current slide had
// then; false when no step is left (the slides are as they started).
bool UndoStep(std::string* slides, int16_t* position);

// The slides after the step undone last, and the position after it; false
// when no step was undone since the last change.
bool RedoStep(std::string* slides, int16_t* position);
