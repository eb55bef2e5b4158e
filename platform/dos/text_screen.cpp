#include "platform/dos/text_screen.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_process.h"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr uint8_t StartAttribute = 0x07;  // light grey on black
// The bytes of one escape sequence may arrive in separate reads; after this
// long without the rest, what came is taken as it stands (a lone Esc).
constexpr int64_t SequenceWaitUs = 50000;
constexpr int InputPollMs = 5;
// The run-time error of a failed write to the screen ("device write fault").
constexpr int WriteFaultError = 160;

// The glyphs the PC shows for the control characters 0 to 31 (code page 437).
constexpr const char* ControlGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
constexpr const char* DeleteGlyph = "⌂";

struct TextScreen {
  bool started = false;
  bool ansi = false;            // stdout is a terminal: ANSI sequences
  bool rawInput = false;        // stdin is a terminal that we put into raw mode
  bool restored = true;
  termios savedTermios{};
  uint16_t cells[Rows][Columns] = {};  // attribute << 8 | character
  int column = 1, row = 1;
  uint8_t attribute = StartAttribute;
  int shownAttribute = -1;      // attribute the terminal draws with, -1 unknown
  bool positionKnown = false;   // the terminal's cursor is at ours (after a clear or goto)
  std::string output;           // bytes not yet written
  bool outputFailed = false;
  TextOutputSink sink = nullptr;
  std::string input;            // bytes read from stdin, not yet decoded
  bool inputEnded = false;
  int64_t incompleteSinceUs = -1;
  std::vector<uint16_t> keys;   // decoded keys, oldest first
  int pendingScanCode = -1;     // second half of an extended key
};

TextScreen screen;
volatile sig_atomic_t breakPending = 0;
bool exitStepRegistered = false;
bool handlersInstalled = false;

void ResetScreen() {
  screen = TextScreen{};
  for (auto& line : screen.cells)
    for (uint16_t& cell : line) cell = uint16_t{StartAttribute} << 8 | ' ';
}

// --- Output ----------------------------------------------------------------

void ReportWriteFailure(int error) {
  std::fprintf(stderr, "Runtime error %d: writing to the screen failed (%s)\n", WriteFaultError,
               std::strerror(error));
  DosExit(WriteFaultError);
}

void Flush() {
  if (screen.output.empty()) return;
  std::string bytes;
  bytes.swap(screen.output);
  if (screen.sink != nullptr) {
    screen.sink(bytes);
    return;
  }
  if (screen.outputFailed) return;
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t done = write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
    if (done > 0) {
      at += static_cast<size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && errno == EAGAIN) {
      pollfd ready{STDOUT_FILENO, POLLOUT, 0};
      poll(&ready, 1, 100);
    } else {
      screen.outputFailed = true;
      ReportWriteFailure(done < 0 ? errno : EIO);
    }
  }
}

// Escape sequences go to the terminal only; plain output is made of lines.
void Emit(std::string_view bytes) {
  if (screen.ansi) screen.output.append(bytes);
}

void ShowAttribute() {
  if (!screen.ansi || screen.shownAttribute == screen.attribute) return;
  screen.output += AttributeSgr(screen.attribute);
  screen.shownAttribute = screen.attribute;
}

void MoveCursor() {
  Emit("\x1b[" + std::to_string(screen.row) + ";" + std::to_string(screen.column) + "H");
}

void AppendGlyph(unsigned char character, std::string* out) {
  if (character < 32) {
    out->append(ControlGlyphs[character]);
  } else if (character == 127) {
    out->append(DeleteGlyph);
  } else {
    char byte = static_cast<char>(character);
    out->append(KamenickyToUtf8(std::string_view(&byte, 1)));
  }
}

// Rows that hold text or that the cursor has passed: what plain output prints.
int LastContentRow() {
  int last = screen.column > 1 ? screen.row : screen.row - 1;
  for (int row = Rows; row > last; --row) {
    if (!TextScreenRow(row).empty()) return row;
  }
  return last;
}

void PrintPlainRow(int row) {
  std::string line;
  for (char character : TextScreenRow(row)) AppendGlyph(static_cast<unsigned char>(character), &line);
  screen.output += line + "\n";
}

void ScrollUp() {
  if (!screen.ansi) PrintPlainRow(1);
  std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells[0] * (Rows - 1));
  for (uint16_t& cell : screen.cells[Rows - 1]) cell = uint16_t{screen.attribute} << 8 | ' ';
  ShowAttribute();
  if (screen.positionKnown) {
    // Scroll only the 25 rows of the PC screen, whatever the terminal's height.
    Emit("\x1b[1;25r\x1b[25;1H\x1b" "D\x1b[r");
    MoveCursor();
  } else {
    Emit("\x1b" "D");
  }
}

void LineFeed() {
  if (screen.row < Rows) {
    ++screen.row;
    Emit("\x1b" "D");  // index: down one row, same column
  } else {
    ScrollUp();
  }
}

void PutByte(unsigned char character) {
  switch (character) {
    case 7:
      Emit("\a");
      return;
    case 8:
      if (screen.column > 1) {
        --screen.column;
        Emit("\b");
      }
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      screen.column = 1;
      Emit("\r");
      return;
    default:
      break;
  }
  screen.cells[screen.row - 1][screen.column - 1] = uint16_t{screen.attribute} << 8 | character;
  if (screen.ansi) {
    ShowAttribute();
    AppendGlyph(character, &screen.output);
  }
  if (++screen.column > Columns) {
    screen.column = 1;
    Emit("\r");
    LineFeed();
  }
}

void PutText(std::string_view text) {
  for (char character : text) PutByte(static_cast<unsigned char>(character));
}

// --- Ctrl-Break and the end of input ---------------------------------------

[[noreturn]] void TakeBreak() {
  breakPending = 0;
  screen.keys.clear();
  screen.input.clear();
  screen.pendingScanCode = -1;
  if (screen.rawInput) tcflush(STDIN_FILENO, TCIFLUSH);
  PutText("^C\r\n");
  Flush();
  DosExit(255);
}

void CheckBreak() {
  if (breakPending) TakeBreak();
}

[[noreturn]] void EndOfInput() {
  Flush();
  std::fprintf(stderr, "%s: standard input ended while waiting for a key\n", program_invocation_short_name);
  DosExit(255);
}

void OnInterrupt(int) { TextBreak(); }

// A signal that ends the program: the terminal is put back before it goes.
void OnTermination(int signalNumber) {
  if (screen.rawInput) tcsetattr(STDIN_FILENO, TCSANOW, &screen.savedTermios);
  if (screen.ansi) {
    static const char reset[] = "\x1b[0m";
    ssize_t ignored = write(STDOUT_FILENO, reset, sizeof reset - 1);
    (void)ignored;
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnTermination;
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(signalNumber, &action, nullptr);
  // A closed pipe on stdout is a failed write, reported as such.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

void RegisterExitStep() {
  if (exitStepRegistered) return;
  exitStepRegistered = true;
  AtDosExit(TextRestoreTerminal);
  std::atexit(TextRestoreTerminal);  // also when main returns without DosExit
}

// --- Input -----------------------------------------------------------------

void ReadInput() {
  if (screen.inputEnded) return;
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return;
  char chunk[256];
  ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got > 0) {
    screen.input.append(chunk, static_cast<size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    screen.inputEnded = true;
  }
}

void DecodeInput() {
  while (!screen.input.empty()) {
    bool complete = screen.inputEnded ||
                    (screen.incompleteSinceUs >= 0 && HostMonotonicUs() - screen.incompleteSinceUs >= SequenceWaitUs);
    uint16_t key = 0;
    size_t used = DecodeTerminalKey(screen.input, complete, &key);
    if (used == 0) {
      if (screen.incompleteSinceUs < 0) screen.incompleteSinceUs = HostMonotonicUs();
      return;
    }
    screen.incompleteSinceUs = -1;
    screen.input.erase(0, used);
    if (key == 3) {
      TextBreak();  // Ctrl-C that came as a byte (stdin is not a terminal)
    } else if (key != 0) {
      screen.keys.push_back(key);
    }
  }
}

bool InputGone() { return screen.inputEnded && screen.input.empty(); }

// --- Key decoding ----------------------------------------------------------

// Scan codes of the extended keys with no modifier, Shift, Ctrl and Alt, as
// the DOS text-mode key read gives them (character 0, then the scan code).
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};

enum KeyIndex { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, F1 };
constexpr ExtendedKey ExtendedKeys[] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4D, 0x4D, 0x74, 0x9D},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
    // F1 to F12
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};
// The key positions of the same keys: the cursor block is the grey one
// (E0-prefixed), the function keys F1 to F10, then F11 and F12.
constexpr PcKey ExtendedPositions[] = {
    {0x48, true}, {0x50, true}, {0x4D, true}, {0x4B, true}, {0x47, true}, {0x4F, true},
    {0x49, true}, {0x51, true}, {0x52, true}, {0x53, true}, {0x3B, false}, {0x3C, false},
    {0x3D, false}, {0x3E, false}, {0x3F, false}, {0x40, false}, {0x41, false}, {0x42, false},
    {0x43, false}, {0x44, false}, {0x57, false}, {0x58, false},
};
constexpr PcKey EscPosition{0x01, false}, BackspacePosition{0x0E, false}, TabPosition{0x0F, false};
constexpr PcKey EnterPosition{0x1C, false}, SpacePosition{0x39, false};
constexpr uint8_t ShiftTabScanCode = 0x0F;
constexpr uint8_t CtrlAtScanCode = 0x03;

// An extended key under the xterm modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4); for the text-mode read Alt wins over Ctrl, Ctrl over Shift.
void SetExtendedKey(int index, int modifier, TerminalKey* key) {
  const ExtendedKey& codes = ExtendedKeys[index];
  int bits = modifier > 1 ? modifier - 1 : 0;
  uint8_t scanCode = (bits & 2) ? codes.alt : (bits & 4) ? codes.ctrl : (bits & 1) ? codes.shift : codes.plain;
  key->bios = uint16_t{scanCode} << 8;
  key->position = ExtendedPositions[index];
  key->modifiers = static_cast<uint8_t>(((bits & 1) ? TerminalShift : 0) | ((bits & 4) ? TerminalCtrl : 0) |
                                        ((bits & 2) ? TerminalAlt : 0));
}

// The key of the final byte of "ESC [ ... x" or "ESC O x", -1 for none.
int LetterKey(char final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P': return F1;
    case 'Q': return F1 + 1;
    case 'R': return F1 + 2;
    case 'S': return F1 + 3;
    default: return -1;
  }
}

// The key of "ESC [ n ~", -1 for none. The Linux console sends Shift with F3
// to F10 as its F13 to F20 (25 to 34); *shifted is set for those. (Its
// Shift-F1 and Shift-F2 are F11 and F12, which they cannot be told from.)
int TildeKey(int number, bool* shifted) {
  *shifted = false;
  switch (number) {
    case 1: case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4: case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return F1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return F1 + 5 + number - 17;
    case 23: case 24: return F1 + 10 + number - 23;
    case 25: case 26: *shifted = true; return F1 + 2 + number - 25;
    case 28: case 29: *shifted = true; return F1 + 4 + number - 28;
    case 31: case 32: case 33: case 34: *shifted = true; return F1 + 6 + number - 31;
    default: return -1;
  }
}

void SetLoneEsc(TerminalKey* key) {
  key->bios = 0x1B;
  key->position = EscPosition;
}

// "ESC [ params final": the first two parameters, 0 when absent.
size_t DecodeCsi(std::string_view bytes, bool complete, TerminalKey* key) {
  size_t at = 2;
  int params[2] = {0, 0};
  int count = 0;
  while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) {
    char byte = bytes[at++];
    if (byte == ';') {
      ++count;
    } else if (byte >= '0' && byte <= '9' && count < 2 && params[count] < 1000) {
      params[count] = params[count] * 10 + (byte - '0');
    }
  }
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
  if (at == bytes.size()) {
    if (!complete) return 0;
    SetLoneEsc(key);  // cut short: a lone Esc
    return 1;
  }
  char final = bytes[at];
  if (final < 0x40 || final > 0x7E) return at;  // broken sequence: dropped
  bool shifted = false;
  int index = final == '~' ? TildeKey(params[0], &shifted) : LetterKey(final);
  if (index >= 0) {
    SetExtendedKey(index, shifted && params[1] <= 1 ? 2 : params[1], key);
  } else if (final == 'Z') {
    key->bios = uint16_t{ShiftTabScanCode} << 8;
    key->position = TabPosition;
    key->modifiers = TerminalShift;
  }
  return at + 1;
}

// "ESC [ [ A" to "ESC [ [ E": F1 to F5 of the Linux console.
size_t DecodeConsoleFunctionKey(std::string_view bytes, bool complete, TerminalKey* key) {
  if (bytes.size() < 4) {
    if (!complete) return 0;
    SetLoneEsc(key);
    return 1;
  }
  if (bytes[3] >= 'A' && bytes[3] <= 'E') SetExtendedKey(F1 + bytes[3] - 'A', 1, key);
  return 4;
}

// The key position of a byte below 128 typed on the US layout, with the
// modifiers it takes; false for a byte that no key gives.
bool PositionOfByte(unsigned char byte, PcKey* position, uint8_t* modifiers) {
  bool shifted = false;
  *modifiers = 0;
  switch (byte) {
    case 0x08: case 0x7F: *position = BackspacePosition; return true;
    case '\t': *position = TabPosition; return true;
    case '\n': case '\r': *position = EnterPosition; return true;
    case ' ': *position = SpacePosition; return true;
    case 0x00: *position = PcKey{CtrlAtScanCode, false}; *modifiers = TerminalCtrl; return true;
    default: break;
  }
  if (byte >= 1 && byte <= 26) {
    char letter = static_cast<char>('a' + byte - 1);
    *modifiers = TerminalCtrl;
    return PcKeyFromName(std::string_view(&letter, 1), position, &shifted);
  }
  if (byte >= 0x1C && byte <= 0x1F) {
    static constexpr char Keys[] = {'\\', ']', '6', '-'};  // Ctrl with these give 1Ch to 1Fh
    *modifiers = TerminalCtrl;
    return PcKeyFromName(std::string_view(&Keys[byte - 0x1C], 1), position, &shifted);
  }
  if (byte < 0x20 || byte > 0x7E) return false;
  char character = static_cast<char>(byte);
  if (!PcKeyFromName(std::string_view(&character, 1), position, &shifted)) return false;
  if (shifted) *modifiers = TerminalShift;
  return true;
}

size_t DecodeUtf8(std::string_view bytes, bool complete, TerminalKey* key) {
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  key->bios = '?';
  if (length == 1) return 1;
  if (bytes.size() < length) return complete ? 1 : 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 1;
  }
  std::string kamenicky = Utf8ToKamenicky(bytes.substr(0, length));
  if (!kamenicky.empty()) key->bios = static_cast<unsigned char>(kamenicky[0]);
  return length;
}

}  // namespace

// --- Interface ---------------------------------------------------------------

void StartTextScreen() {
  if (screen.started) return;
  ResetScreen();
  screen.started = true;
  screen.restored = false;
  screen.ansi = isatty(STDOUT_FILENO) == 1;
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &screen.savedTermios) == 0) {
    termios raw = screen.savedTermios;
    // Keys one by one without echo; Ctrl-C stays a signal (Ctrl-Break), and
    // Enter, Ctrl-S and Ctrl-Q come through as the keys they are.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    screen.rawInput = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  InstallHandlers();
  RegisterExitStep();
}

void StartTextScreenForTest(bool ansi, TextOutputSink sink, std::string_view keys) {
  if (screen.rawInput) tcsetattr(STDIN_FILENO, TCSANOW, &screen.savedTermios);
  ResetScreen();
  screen.started = true;
  screen.restored = false;
  screen.ansi = ansi;
  screen.sink = sink;
  screen.input = keys;
  screen.inputEnded = true;
  breakPending = 0;
  RegisterExitStep();
}

void TextClearScreen() {
  if (!screen.ansi) {
    for (int row = 1, last = LastContentRow(); row <= last; ++row) PrintPlainRow(row);
  }
  for (auto& line : screen.cells)
    for (uint16_t& cell : line) cell = uint16_t{screen.attribute} << 8 | ' ';
  screen.column = 1;
  screen.row = 1;
  ShowAttribute();
  Emit("\x1b[2J\x1b[H");
  screen.positionKnown = true;
  Flush();
}

void TextGotoXY(int column, int row) {
  if (column < 1 || column > Columns || row < 1 || row > Rows) return;
  screen.column = column;
  screen.row = row;
  MoveCursor();
  screen.positionKnown = true;
  Flush();
}

void TextSetAttribute(uint8_t attribute) { screen.attribute = attribute; }
uint8_t TextAttribute() { return screen.attribute; }
int TextWhereX() { return screen.column; }
int TextWhereY() { return screen.row; }

void TextWrite(std::string_view text) {
  PutText(text);
  Flush();
  CheckBreak();
}

void TextWriteLine(std::string_view text) {
  PutText(text);
  PutText("\r\n");
  Flush();
  CheckBreak();
}

int TextReadKey() {
  if (screen.pendingScanCode >= 0) {
    int scanCode = screen.pendingScanCode;
    screen.pendingScanCode = -1;
    return scanCode;
  }
  Flush();
  for (;;) {
    ReadInput();
    DecodeInput();
    CheckBreak();
    if (!screen.keys.empty()) {
      uint16_t key = screen.keys.front();
      screen.keys.erase(screen.keys.begin());
      if ((key & 0xFF) == 0) {
        screen.pendingScanCode = key >> 8;
        return 0;
      }
      return key & 0xFF;
    }
    if (InputGone()) EndOfInput();
    NotePoll();
    if (!screen.inputEnded) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      poll(&ready, 1, InputPollMs);
    }
  }
}

bool TextKeyPressed() {
  if (screen.pendingScanCode >= 0 || breakPending) return true;
  NotePoll();
  ReadInput();
  DecodeInput();
  // A break, or the end of input, is there for TextReadKey to take.
  return !screen.keys.empty() || breakPending || InputGone();
}

void TextRestoreTerminal() {
  if (screen.restored) return;
  screen.restored = true;
  if (screen.rawInput) {
    tcsetattr(STDIN_FILENO, TCSANOW, &screen.savedTermios);
    screen.rawInput = false;
  }
  if (screen.ansi) {
    Emit("\x1b[0m");
  } else {
    for (int row = 1, last = LastContentRow(); row <= last; ++row) PrintPlainRow(row);
  }
  Flush();
}

void TextBreak() { breakPending = 1; }

uint16_t TextScreenCell(int column, int row) {
  if (column < 1 || column > Columns || row < 1 || row > Rows) return 0;
  return screen.cells[row - 1][column - 1];
}

std::string TextScreenRow(int row) {
  std::string text;
  if (row < 1 || row > Rows) return text;
  for (uint16_t cell : screen.cells[row - 1]) text.push_back(static_cast<char>(cell & 0xFF));
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string AttributeSgr(uint8_t attribute) {
  // PC colour order (blue, green, red bits) to ANSI order (red, green, blue).
  static constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string sgr = "\x1b[0";
  if (attribute & 0x80) sgr += ";5";
  sgr += ";" + std::to_string(((attribute & 0x08) ? 90 : 30) + AnsiColour[attribute & 7]);
  sgr += ";" + std::to_string(40 + AnsiColour[(attribute >> 4) & 7]);
  return sgr + "m";
}

size_t DecodeTerminalInput(std::string_view bytes, bool complete, TerminalKey* key) {
  *key = TerminalKey{};
  if (bytes.empty()) return 0;
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x80) return DecodeUtf8(bytes, complete, key);
  if (first != 0x1B) {
    key->bios = first == 0x7F ? 8 : first == '\n' ? 13 : first == 0 ? uint16_t{CtrlAtScanCode} << 8 : first;
    PositionOfByte(first, &key->position, &key->modifiers);
    return 1;
  }
  if (bytes.size() == 1) {
    if (!complete) return 0;
    SetLoneEsc(key);
    return 1;
  }
  if (bytes[1] == '[' && bytes.size() >= 3 && bytes[2] == '[') return DecodeConsoleFunctionKey(bytes, complete, key);
  if (bytes[1] == '[') return DecodeCsi(bytes, complete, key);
  if (bytes[1] == 'O') {
    if (bytes.size() == 2) {
      if (!complete) return 0;
      SetLoneEsc(key);
      return 1;
    }
    int index = LetterKey(bytes[2]);
    if (index >= 0) SetExtendedKey(index, 1, key);
    return 3;
  }
  // Esc before a key is how terminals send that key with Alt (Meta).
  PcKey position;
  uint8_t modifiers = 0;
  if (PositionOfByte(static_cast<unsigned char>(bytes[1]), &position, &modifiers) && bytes[1] != 0x1B) {
    key->position = position;
    key->modifiers = static_cast<uint8_t>(modifiers | TerminalAlt);
    return 2;
  }
  SetLoneEsc(key);  // Esc followed by another Esc or a character no key gives: two keys
  return 1;
}

size_t DecodeTerminalKey(std::string_view bytes, bool complete, uint16_t* key) {
  // Esc before an ordinary key stays two keys here: a text program's answer
  // typed after an Esc, or read from a file, is that key itself.
  if (bytes.size() >= 2 && bytes[0] == 0x1B && bytes[1] != '[' && bytes[1] != 'O') {
    *key = 0x1B;
    return 1;
  }
  TerminalKey decoded;
  size_t used = DecodeTerminalInput(bytes, complete, &decoded);
  *key = decoded.bios;
  return used;
}
