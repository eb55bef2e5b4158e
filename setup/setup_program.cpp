/*
 * Moves a stored counter one step on, leaves the one marker file that belongs to it, and turns a
 * yes or no key into files. RunSetup drives it all in a fixed order: old markers go, the counter
 * is read, advanced and written back, the new marker is made, then the question is shown and
 * answered. Yes is recorded by the absence of vga.cfg and no by its presence, besides the word in
 * vga2.cfg. Each file helper reports its own failure and returns false, so RunSetup merely stops
 * with 1; steps already done are not undone.
 */
#include "setup/setup_program.h"

#include <cstdio>

#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/messages.h"
#include "platform/dos/text_screen.h"

namespace {

// Tied to the 6 in NextCounter, the last counter with a marker; change both together.
constexpr int MarkerCount = 7;
constexpr std::string_view CounterFile = "vyber.cfg";
constexpr std::string_view VgaFile = "vga.cfg";
constexpr std::string_view AnswerFile = "vga2.cfg";
constexpr std::string_view VgaNote = "Tento soubor obsahuje dulezite inforamce o VGA !!!!!!!!!!!!!!\r\n";

constexpr uint16_t ToneHertz = 111;
// Timer ticks of 1/18.2 s in whole milliseconds.
constexpr uint32_t TicksMs(uint32_t ticks) { return (ticks * 10000 + 91) / 182; }

constexpr uint8_t Blue = 0x01, Green = 0x02, BlinkingMagenta = 0x85, BlinkingLightRed = 0x8C;

std::string SetupPath(std::string_view name) { return std::string(SetupDirectory) + std::string(name); }

std::string DosErrorText(uint16_t error) {
  switch (error) {
    case DosFileNotFound: return "file not found";
    case DosPathNotFound: return "path not found";
    case DosTooManyFiles: return "too many open files";
    case DosAccessDenied: return "access denied";
    case DosInvalidHandle: return "invalid handle";
    case DosInvalidDrive: return "invalid drive";
    case DosReadPastEnd: return "read past the end";
    case DosWriteFailed: return "write failed";
    case DosFileNotOpen: return "file not open";
    default: return "DOS error " + std::to_string(error);
  }
}

// Returns false in every case, so a caller can report and fail in one return statement.
bool Fail(std::string_view what, std::string_view name, uint16_t error) {
  std::fprintf(stderr, "setup: cannot %.*s %s: %s\n", static_cast<int>(what.size()), what.data(),
               SetupPath(name).c_str(), DosErrorText(error).c_str());
  return false;
}

// Creates (or empties) a file and writes its whole contents.
bool WriteSetupFile(std::string_view name, std::string_view contents) {
  DosHandle handle;
  uint16_t error = DosCreate(SetupPath(name), &handle);
  if (error != DosOk) return Fail("write", name, error);
  uint32_t done = 0;
  // Empty contents skip the write, as creating the file is enough for a marker.
  if (!contents.empty()) error = DosWrite(handle, contents.data(), static_cast<uint32_t>(contents.size()), &done);
  // The handle is closed even after a failed write, and the write's error takes precedence over
  // the close's.
  uint16_t closeError = DosClose(handle);
  if (error == DosOk) error = closeError;
  return error == DosOk || Fail("write", name, error);
}

bool DeleteIfPresent(std::string_view name) {
  uint16_t error = DosDelete(SetupPath(name));
  return error == DosOk || error == DosFileNotFound || Fail("delete", name, error);
}

// Leaves none of the marker files: each is made to exist, then all go.
bool ClearMarkers() {
  for (int counter = 0; counter < MarkerCount; ++counter) {
    std::string name = MarkerFileName(counter);
    DosHandle handle;
    uint16_t error = DosOpen(SetupPath(name), DosOpenMode::Write, &handle);
    // Only a missing file is created; any other open error ends the run.
    if (error == DosFileNotFound) error = DosCreate(SetupPath(name), &handle);
    if (error != DosOk) return Fail("create", name, error);
    DosClose(handle);
  }
  for (int counter = 0; counter < MarkerCount; ++counter) {
    uint16_t error = DosDelete(SetupPath(MarkerFileName(counter)));
    // Every marker exists after the first loop, so even "file not found" counts as a failure here.
    if (error != DosOk) return Fail("delete", MarkerFileName(counter), error);
  }
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Unlike in DeleteIfPresent, a missing file is an error: the counter file must exist before the
// first run.
bool ReadCounter(int64_t* counter) {
  DosHandle handle;
  uint16_t error = DosOpen(SetupPath(CounterFile), DosOpenMode::Read, &handle);
  if (error != DosOk) return Fail("read", CounterFile, error);
  // Only the first number matters: leading space is dropped as it comes and
  // reading stops once enough of what follows is in.
  std::string text;
  char chunk[512];
  uint32_t got = 0;
  // 32 characters are enough: the longest number accepted is a sign, 18 digits and one closing
  // character, 20 in all. A successful read of 0 bytes is the end of the file.
  while (text.size() < 32 && (error = DosRead(handle, chunk, sizeof chunk, &got)) == DosOk && got > 0) {
    text.append(chunk, got);
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start])) ++start;
    text.erase(0, start);
  }
  DosClose(handle);
  if (error != DosOk) return Fail("read", CounterFile, error);
  if (!ReadFirstNumber(text, counter)) {
    std::fprintf(stderr, "setup: %s holds no whole number\n", SetupPath(CounterFile).c_str());
    return false;
  }
  return true;
}

// The two answers of the question, in capitals; their first letters are
// the keys that give them.
const char* YesAnswer() { return _("ANO"); }
const char* NoAnswer() { return _("NE"); }

void ShowQuestion() {
  TextClearScreen();
  for (int line = 0; line < 5; ++line) TextWriteLine();
  TextWriteLine(_(" Chces spustit hru ve VGA grafice ?"));
  PauseMs(1000);
  TextWriteLine("           (   /  )");
  // The brackets leave columns 13 to 15 and 17 to 18 free, so the answers fit with at most three
  // and two letters.
  TextGotoXY(13, 7);
  TextSetAttribute(Blue);
  TextWriteLine(YesAnswer());
  TextGotoXY(17, 7);
  TextSetAttribute(Green);
  TextWriteLine(NoAnswer());
  TextGotoXY(13, 8);
  TextSetAttribute(BlinkingMagenta);
  TextWriteLine("~");
  TextGotoXY(17, 8);
  TextSetAttribute(BlinkingLightRed);
  TextWriteLine("~");
}

// True for yes (a or A: the first letter of the answer shown, so y or Y in
// English), false for no (n or N); every other key is ignored.
bool WaitForAnswer() {
  const char yes = YesAnswer()[0], no = NoAnswer()[0];
  for (;;) {
    int character = TextReadKey();
    if (character == 0) {
      TextReadKey();  // the scan code of an extended key, which is no answer
    } else if (character == yes || character == (yes | 0x20)) {
      return true;
    } else if (character == no || character == (no | 0x20)) {
      return false;
    }
  }
}

// Two ticks give (20000 + 91) / 182 = 110 ms, ten give 549 ms.
void SoundTones() {
  Tone(ToneHertz, TicksMs(2));
  PauseMs(500);
  Tone(ToneHertz, TicksMs(2));
  PauseMs(500);
  Tone(ToneHertz, TicksMs(10));
}

}  // namespace

// Only 6 wraps: a stored 9 becomes 10 and keeps growing, while -1 becomes 0.
int64_t NextCounter(int64_t counter) { return counter == 6 ? 0 : counter + 1; }

std::string MarkerFileName(int64_t counter) {
  if (counter < 0 || counter >= MarkerCount) return {};
  return counter == 0 ? "mid.cfg" : "mid" + std::to_string(counter + 1) + ".cfg";
}

std::string CounterLine(int64_t counter) {
  std::string digits = std::to_string(counter < 0 ? -counter : counter);
  return (counter < 0 ? "-" : " ") + digits + " \r\n";
}

bool ReadFirstNumber(std::string_view text, int64_t* number) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  int digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Leading zeros count too. Eighteen digits always fit an int64_t, so the sum cannot overflow;
    // on failure *number is left untouched.
    if (++digits > 18) return false;
    value = value * 10 + (text[at] - '0');
  }
  if (digits == 0) return false;
  // "12 " gives 12, but "12a" is refused rather than cut short.
  if (at < text.size() && !IsSpace(text[at]) && text[at] != '\x1a') return false;
  *number = negative ? -value : value;
  return true;
}

int RunSetup() {
  if (!ClearMarkers()) return 1;
  int64_t counter = 0;
  if (!ReadCounter(&counter)) return 1;
  counter = NextCounter(counter);
  if (!WriteSetupFile(CounterFile, CounterLine(counter))) return 1;
  std::string marker = MarkerFileName(counter);
  // A counter outside 0 to 6 has no marker name, so it is saved but no marker is left.
  if (!marker.empty() && !WriteSetupFile(marker, {})) return 1;

  ShowQuestion();
  bool yes = WaitForAnswer();
  if (yes) {
    if (!DeleteIfPresent(VgaFile)) return 1;
  } else if (!WriteSetupFile(VgaFile, VgaNote)) {
    return 1;
  }
  SoundTones();
  return WriteSetupFile(AnswerFile, yes ? "ano\r\n" : "ne\r\n") ? 0 : 1;
}
