// mrqtool's presentation commands: "list" shows the slides of a presentation
// file as a table, "make" writes a presentation file from pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/base/slide_list.h"

// What a command returns for malformed arguments; main prints the usage, exit 2.
constexpr int MalformedArguments = -1;

// The effects the player has: draw effects 1 to 12, erase effects 1 to 13
// (13 leaves the picture on the screen).
constexpr uint16_t LastDrawEffect = 12, LastEraseEffect = 13;

// The times a slide can have: 0 (no wait), 1 to 250 seconds, or 255, which
// the player waits until a key, at most 2550 seconds.
constexpr long LastTimedSeconds = 250, UntilAKey = 255;

// The records of the presentation file at the host path, read whole; false
// with the reason: missing, not a regular file, larger than the slides the
// player holds, not whole records, a read error.
bool ReadPresentationFile(const std::string& hostPath, std::vector<SlideRecord>* records, std::string* reason);

// Writes the records as the presentation file at the host path through the
// file replacement (platform/dos/file_replace.h): a fresh file beside it put
// in its place in one step, its mode, owner, group and links kept, so that a
// failed write leaves an earlier file as it was. A read-only file is replaced
// only with force. False with the reason otherwise.
bool WritePresentationFile(const std::string& hostPath, const std::vector<SlideRecord>& records, bool force,
                           std::string* reason);

// The directory a slide record holds for pictures in a host folder, when the
// folder is the presentation's own or lies below it: empty, or the path from
// the presentation's folder ("pics\sub\"), so that the show keeps working
// when its folder is moved. False when the folder lies elsewhere (or that path
// does not fit a record); the record then takes the folder's DOS path.
bool RelativeSlideDirectory(const std::string& presentationPath, const std::string& folder,
                            std::string* directory);

// argv holds the words after the command name; the result is the exit code.
int RunListCommand(int argc, char** argv);
int RunMakeCommand(int argc, char** argv);

// The effect numbers a slide can have, with their names, and the range of
// its time, as the help shows them.
void PrintEffectTable(std::FILE* out);

// UTF-8 text with its control characters written as \xNN, so that a name
// read from a file stays on its line.
std::string PrintableText(const std::string& utf8);
