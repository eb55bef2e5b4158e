/*
 * Runs the player from its parsed parameters to the exit of the process. RunPlayer is the spine:
 * it resets the modules, makes the checks that need the text screen, enters graphics mode, divides
 * the free memory among the stores, loads the presentation and repeats PlayPresentation. The
 * parameters and directories are globals shared with other modules, so ResetPlayer has to come
 * before anything that reads them. Failures do not return to the caller: each ends the process
 * through DosExit, either directly or by way of ExitWithMessage.
 */
#include "player/core/player_entry.h"

#include <cstdio>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/messages.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "player/base/directories.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "player/display/restore_store.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/pictures/picture_loader.h"
#include "player/ui/slide_list_view.h"

namespace {

// Consulted after a completed pass of a cyclic show; while it is null, such a show goes on until
// Esc.
bool (*passObserver)(int passesEnded) = nullptr;

// The command line, for the lines on stderr.
constexpr const char* PlayerUsage = "mrq SHOW.MRQ [c], mrq /m or mrq --help";

// Bytes of free memory the player leaves to the system.
constexpr int32_t MemoryReserve = 100000;

// EndNormal has no text of its own and takes the default, so a normal end shows a blank line under
// the banner.
const char* EndMessage(int kind) {
  switch (kind) {
    case EndNoGraphicsDriver: return _("Graficky ovladac standardu VGA nenalezen - program ukoncen");
    case EndNotEnoughMemory: return _("Ke spusteni programu MRQ neni dostatek pameti !");
    case EndBadPresentation: return _("Nekorektni datovy soubor prezentace !");
    default: return "";
  }
}

// The report of "/m": the three sizes on one line, then the end.
[[noreturn]] void ReportMemoryBudget(const MemoryBudget& budget) {
  // Graphics mode is already on when "/m" is answered, so it is left before any text is written.
  LeaveGraphics();
  TextWriteLine(std::to_string(budget.stream) + "   " + std::to_string(budget.restore) + "   " +
                std::to_string(budget.picture));
  DosExit(0);
}

// Why the presentation file could not be read, from LoadPresentation's result.
std::string PresentationFailure(uint16_t error) {
  if (error == 102) return "no such file, or its size is not a whole number of 89-byte records";
  if (error == LoadOutOfMemory) return "not enough memory for its slides";
  return "read error (DOS error " + std::to_string(error) + ")";
}

// Works on its own copy and changes the letters a to z alone; bytes of national characters pass
// through unchanged.
std::string UpperCaseLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void SetPassObserver(bool (*another)(int passesEnded)) { passObserver = another; }

bool AnswerHelpOrVersion(int argc, char** argv) {
  // The option must be the sole argument: "mrq --help c" returns false here and goes on to the
  // player as a presentation name.
  if (argc != 2) return false;
  const std::string word = argv[1];
  if (word == "--version") {
    std::printf("mrq 1.0\n");
    return true;
  }
  if (word != "--help") return false;
  std::fputs(
      "Usage: mrq PRESENTATION.MRQ [c]\n"
      "       mrq /m\n"
      "       mrq --help | --version\n"
      "\n"
      "Plays a presentation (a file of 89-byte slide records, made with mrqedit or\n"
      "mrqtool make) on an emulated EGA or VGA PC, in a window or headless: once,\n"
      "or with c (either case) again and again until Esc. A key or a click cuts a\n"
      "slide's time short; Esc ends the show. /m prints the memory budget: the\n"
      "sizes of the stream buffer, the restore store and the picture store.\n"
      "\n"
      "The presentation and its pictures are DOS names, relative to the current\n"
      "folder. TEMP or TMP name the folder of the temporary files; the emulated PC\n"
      "is set by the MRQ_* variables (see mrq(1)).\n"
      "\n"
      "Exit codes: 0 after a show (also when the presentation cannot be read,\n"
      "which the screen says), 1 without an EGA or VGA adapter, with too little\n"
      "memory for the buffers or temporary files that cannot be used, 2 for a bad\n"
      "MRQ_* setting, a presentation too large or a current folder outside every\n"
      "DOS drive, 255 after Ctrl-C.\n",
      stdout);
  return true;
}

void RequirePresentationThePlayerHolds() {
  const std::string name = PresentationPath.substr(0, PresentationNameCapacity);
  DosHandle handle = NoDosHandle;
  if (name.empty() || DosOpen(name, DosOpenMode::Read, &handle) != DosOk) return;  // refused by the load
  uint32_t size = 0;
  uint16_t error = DosFileSize(handle, &size);
  DosClose(handle);
  // With 32766 records of 89 bytes the limit is 2916174 bytes; a file of exactly that size passes.
  // The product is formed in 32 bits because it does not fit in 16. A failed size query also
  // passes and is left to the load.
  if (error == DosOk && size > uint32_t{MaxSlideRecords} * SlideRecordSize) {
    ReportError("the presentation " + name + " holds " + std::to_string(size) + " bytes, more than the " +
                std::to_string(MaxSlideRecords) + " slides of " + std::to_string(SlideRecordSize) +
                " bytes the player can hold");
    DosExit(2);
  }
}

void LockTemporaryFiles() {
  for (const char* name : {"picture.tmp", "restore.tmp"}) {
    // The name is appended without a separator, so TempDirectory must already end in one.
    std::string path = TempDirectory + name;
    std::string owner;
    LockResult lock = LockTemporaryFile(path, &owner);
    if (lock == LockResult::HeldElsewhere) {
      ReportError("the temporary file " + DosPathWithHost(path) +
                  " is in use by another program; give this one a temporary folder of its own (TEMP)");
      DosExit(1);
    }
    if (lock == LockResult::NotOwned) {
      ReportError("the temporary file " + DosPathWithHost(path) + " belongs to " + owner +
                  ", who could read or change it; give this program a temporary folder of its own (TEMP)");
      DosExit(1);
    }
  }
}

void ExitWithMessage(int kind) {
  // Also runs after EnterGraphics has failed, so LeaveGraphics has to cope with graphics mode not
  // being on.
  LeaveGraphics();
  TextSetAttribute(0x07);  // light grey on black
  TextWriteLine();
  TextWriteLine(_("MRQ 1.0 - samostatny prezentacny modul"));
  TextWriteLine(_("Prehravac prezentaci na emulovanem PC"));
  TextWriteLine();
  TextWriteLine(EndMessage(kind));
  if (kind == EndBadPresentation) {
    TextWriteLine();
    TextWriteLine(_("Priklad: MRQ prez1.mrq c"));
    TextWriteLine(_("prez1.mrq - datovy soubor prezentace"));
    TextWriteLine(_("c         - prezentace se ma spoustet cyklicky (nepovinny parametr)"));
  }
  TextWriteLine();
  DosExit(0);
}

// Above 250000 bytes the stream and picture sizes are fixed and the restore store takes the rest:
// 300000 gives 32000, 156000 and 112000. Otherwise the split is by fifths, one for the stream,
// three for the pictures: 100000 gives 20000, 60000 and 20000, while 200000 caps the stream at
// 32000 and leaves 48000 to the restore store.
bool ComputeMemoryBudget(MemoryBudget& budget) {
  budget = MemoryBudget{};
  budget.available = static_cast<int32_t>(LargestFreeBlock()) - MemoryReserve;
  bool made = budget.available >= 0;
  if (made) {
    int32_t fifth = budget.available / 5;
    int32_t stream;
    if (budget.available > 250000) {
      stream = 32000;
      budget.picture = 156000;
    } else {
      stream = fifth > 32000 ? 32000 : fifth;
      budget.picture = fifth * 3;
    }
    budget.restore = budget.available - stream - budget.picture;
    // The minimums are applied after the remainder is taken, so a tiny budget can exceed what is
    // available: 3000 gives 1000, 1800 and 1000, and the extra 800 bytes come out of the reserve.
    if (stream < 1000) stream = 1000;
    if (budget.picture < 1000) budget.picture = 1000;
    if (budget.restore < 1000) budget.restore = 1000;
    budget.stream = static_cast<uint16_t>(stream);
  }
  return made;
}

void OpenStores(const MemoryBudget& budget) {
  OpenStreamBuffer(budget.stream);
  OpenRestoreStore(budget.restore, "restore.tmp", RestoreStore);
  StartPictureStore(budget.picture);
}

void RunPlayer() {
  ResetPlayer();  // every module's defaults, the directories first

  AdapterKind adapter = DetectAdapter();
  if (adapter == AdapterKind::None) {
    TextWriteLine(_("Minimalni pozadovany mod EGA, program ukoncen !"));
    TextWriteLine();
    DosExit(1);
  }
  // "/m" plays nothing and ends before the stores are opened, so it needs neither a presentation
  // nor the locks.
  if (PresentationPath != "/m") {
    RequirePresentationThePlayerHolds();
    LockTemporaryFiles();
  }
  if (!CyclicParameter.empty() && UpperCaseLetters(CyclicParameter) != "C") {
    ReportDiagnostic("the second argument '" + ParamStr(2) + "' is not c: the presentation plays once (usage: " +
                     PlayerUsage + ")");
  }
  if (EnterGraphics(adapter) != GraphOk) ExitWithMessage(EndNoGraphicsDriver);

  SetUpDirectories();
  MemoryBudget budget;
  bool budgetMade = ComputeMemoryBudget(budget);
  // Tested before budgetMade, so that "/m" still reports, with three zeros, when memory is short.
  if (PresentationPath == "/m") ReportMemoryBudget(budget);
  if (!budgetMade) ExitWithMessage(EndNotEnoughMemory);
  OpenStores(budget);

  StartInput();
  HideMouse();
  // The corners are inclusive and come from the mode just entered, so this cannot move above
  // EnterGraphics.
  ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};
  CyclicParameter = UpperCaseLetters(CyclicParameter);
  CreateSlideListView();
  uint16_t loadError = LoadPresentation(PresentationPath);
  if (loadError != 0) {
    ReportDiagnostic(PresentationPath.empty()
                         ? std::string("no presentation given (usage: ") + PlayerUsage + ")"
                         : "cannot read the presentation " + PresentationPath + ": " + PresentationFailure(loadError) +
                               " (usage: " + PlayerUsage + ")");
    ExitWithMessage(EndBadPresentation);
  }
  TheSlideListView->ShowList();

  bool cyclic = CyclicParameter == "C";
  int passes = 0;
  do {
    // After Esc the temporary files and the buffers stay as they are.
    if (PlayPresentation(cyclic) == PassEnd::Aborted) ExitWithMessage(EndNormal);
    // Counts completed passes; an aborted one has already left the program. A single pass ends the
    // loop on cyclic alone, without asking the observer.
    ++passes;
  } while (cyclic && (passObserver == nullptr || passObserver(passes)));
  // The stores are released in the reverse of the order in which OpenStores opened them, and the
  // view goes before the slide list it shows.
  DisposeSlideListView();
  DisposePictureStore();
  CloseRestoreStore(RestoreStore);
  FreeStreamBuffer();
  FreeSlideList();
  ExitWithMessage(EndNormal);
}
