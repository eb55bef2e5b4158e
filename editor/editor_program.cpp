#include "editor/editor_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "editor/edit_history.h"
#include "editor/photo_preparing.h"
#include "editor/picture_chooser.h"
#include "editor/picture_facts.h"
#include "editor/presentation_file.h"
#include "editor/question_dialog.h"
#include "editor/slide_edits.h"
#include "editor/slide_runs.h"
#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/messages.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/host_input.h"
#include "player/base/directories.h"
#include "player/base/slide_list.h"
#include "player/core/playback.h"
#include "player/core/player_entry.h"
#include "player/core/player_reset.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "player/display/restore_store.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/keyboard.h"
#include "player/input/mouse.h"
#include "player/ui/button.h"
#include "player/ui/help_history.h"
#include "player/ui/help_window.h"
#include "player/ui/hot_keys.h"
#include "player/ui/layout.h"
#include "player/ui/message_box.h"
#include "player/ui/slide_list_view.h"
#include "player/ui/view.h"
#include "player/ui/view_drawing.h"

namespace {

// Sums of int16_t come out as int, which the braces of a Rect would reject as narrowing.
int16_t S16(int value) { return static_cast<int16_t>(value); }

constexpr const char* Version = "mrqedit 1.0";

// Commands of the editor's own buttons.
constexpr uint16_t CommandInsert = 401, CommandDelete = 402, CommandSave = 403, CommandPlay = 404,
                   CommandShowHelp = 405, CommandEnd = 406, CommandTryEffect = 407;

// The editor's keys beyond those of key_codes.h: the code of a key with
// Ctrl is the negated code of what the BIOS gives for it (a Ctrl letter
// gives its control character, Ctrl+Up and Ctrl+Down their own scan codes),
// and a cursor-block key with Shift is its negated code.
constexpr int16_t KeyF6 = ScanCodeKey(0x40);
constexpr int16_t KeyCtrlC = -3, KeyCtrlV = -22, KeyCtrlX = -24, KeyCtrlY = -25, KeyCtrlZ = -26;
constexpr int16_t KeyCtrlUp = -CursorBlockKey(0x8D), KeyCtrlDown = -CursorBlockKey(0x91);
constexpr int16_t KeyShiftUp = -KeyUp, KeyShiftDown = -KeyDown, KeyShiftPgUp = -KeyPgUp, KeyShiftPgDn = -KeyPgDn;

// The buttons left of the slide list: each names its key and fires what the
// key does, for the mouse.
class Toolbar : public Window {
 public:
  explicit Toolbar(const Rect& barBounds) : Window(barBounds) {
    backgroundColour = FaceColour;
    struct Item {
      uint16_t command;
      const char* title;
    };
    const Item items[] = {{CommandInsert, N_("~V~ložit")}, {CommandDelete, N_("~S~mazat")},
                          {CommandSave, N_("~U~ložit")},   {CommandPlay, N_("~P~řehrát")},
                          {CommandTryEffect, N_("~E~fekt")}, {CommandShowHelp, N_("~N~ápověda")},
                          {CommandEnd, N_("~K~onec")}};
    int16_t y = 8;
    for (const Item& item : items) {
      Insert(new Button({.command = item.command,
                         .alternativeCommand = 0,
                         .helpContext = item.command == CommandTryEffect ? HelpTryEffect : HelpEditorKeys,
                         .bounds = Rect{5, y, S16(bounds.x2 - bounds.x1 - 5), S16(y + 28)},
                         .options = OptionTitle | OptionNoFocusMark,
                         .title = Utf8ToKamenicky(_(item.title))}));
      y = S16(y + 36);
    }
  }

  // Alt and a button's hot letter: the button's command in the event.
  bool TakeHotKey() {
    // The children form a ring, so the walk ends on coming back to the first one. The cast below
    // holds because the constructor inserts nothing but Buttons; a child of another type would
    // need a check here.
    View* child = FirstChild();
    do {
      auto* button = static_cast<Button*>(child);
      if (HotKeyCode(button->Title()) == InputEvent.key) {
        MakeCommandEvent(button->Command(), button, 0);
        return true;
      }
      child = child->Next();
    } while (child != FirstChild());
    return false;
  }
};

struct EditorState {
  std::string path;        // the presentation, a DOS path
  std::string savedBytes;  // the slides as the file holds them
  DiskSnapshot disk;       // the file as it was read or last saved
  bool loadFailed = false; // the file is there but was not read: a save asks first
  bool readOnly = false;   // another editor has it open: no save
  bool titleModified = false;
  Toolbar* toolbar = nullptr;
  std::string factsPath;  // the picture whose facts the bottom line shows
  std::string facts;      // those facts on one line (Kamenicky)
};

EditorState editor;

// A change that is undone by hand counts as no change again, since the bytes are compared. The
// slides are turned into bytes at each call, and the main loop calls this after each event it
// handles.
bool Modified() { return SlideBytes() != editor.savedBytes; }

void DrawTitleLine() {
  HideMouse();
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  FillRectColour(ShadowColour, Rect{0, 0, Graphics.largestX, 19});
  SelectFont(DialogFont);
  SetTextAlign(0, 1);
  SetDrawColour(LightColour);
  editor.titleModified = Modified();
  std::string title = "MRQedit - " + editor.path + (editor.readOnly ? Utf8ToKamenicky(_("  (jen pro čtení)")) : "") +
                      (editor.titleModified ? Utf8ToKamenicky(_("  * neuloženo")) : "");
  DrawText(title, 8, 9);
  ShowMouse();
}

// The picture of a slide as a DOS path. A folder without a drive or root is
// the path from the presentation's folder, where the show plays from
// (mrqtool make writes such folders).
std::string SlideFolder(const SlideRecord& record) {
  std::string folder = SlideDirectory(record);
  const bool fromRoot = !folder.empty() && (folder[0] == '\\' || (folder.size() > 1 && folder[1] == ':'));
  return fromRoot ? folder : FolderOfDosPath(editor.path) + folder;
}

// The bottom line: the current slide's picture facts at the left, the
// main keys at the right.
void DrawBottomLine() {
  const char* items[] = {N_("F1 ~N~ápověda"), N_("F2 ~U~ložit"), N_("F5 ~P~řehrát"), N_("F6 ~E~fekt"), N_("Esc ~K~onec")};
  HideMouse();
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  int16_t y1 = S16(Graphics.largestY - 19);
  FillRectColour(FaceColour, Rect{0, y1, Graphics.largestX, Graphics.largestY});
  SetDrawColour(FrameColour);
  DrawLine(0, y1, Graphics.largestX, y1);
  SelectFont(DialogFont);
  int16_t x2 = Graphics.largestX;
  for (int i = 4; i >= 0; --i) {
    std::string text = Utf8ToKamenicky(_(items[i]));
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '~'), plain.end());
    int16_t x1 = S16(x2 - TextWidth(plain) - 12);
    HotText(text, nullptr, Rect{x1, S16(y1 + 1), x2, Graphics.largestY}, true, false);
    x2 = S16(x1 - 1);
  }
  Rect field{2, S16(y1 + 2), S16(x2 - 4), S16(Graphics.largestY - 1)};
  SunkenFace(field);
  std::string shown = editor.facts;
  if (TextWidth(shown) > field.x2 - field.x1 - 8) {
    while (!shown.empty() && TextWidth(shown + "...") > field.x2 - field.x1 - 8) shown.pop_back();
    shown += "...";
  }
  SetTextAlign(LeftText, CenterText);
  SetDrawColour(FrameColour);
  DrawText(shown, S16(field.x1 + 4), S16((field.y1 + field.y2) / 2));
  ShowMouse();
}

// The facts of the current slide's picture, read when the slide names
// another picture than the bottom line shows; the line drawn when they changed.
void UpdateFacts(bool draw) {
  const SlideNode* node = TheSlideListView->currentNode;
  std::string path;
  if (node != nullptr && node->record.nameLength != 0) path = SlideFolder(node->record) + SlideName(node->record);
  if (path == editor.factsPath) return;
  editor.factsPath = path;
  editor.facts = path.empty() ? std::string() : SlideName(node->record) + ": " + FactsInOneLine(ReadPictureFacts(path));
  if (draw) DrawBottomLine();
}

// The table after a change, and the bottom line when the current slide's
// picture is another.
void DrawSlideList() {
  DrawTableWithRun();
  UpdateFacts(true);
}

// The whole screen: title line, buttons, slide list, key line.
void DrawScreen() {
  HideMouse();
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  ClearDevice();
  DrawTitleLine();
  HideMouse();
  UpdateFacts(false);
  DrawBottomLine();
  editor.toolbar->Draw();
  DrawTableWithRun();
  ShowMouse();
}

// Releases what RunEditor set up, while graphics is still on; both callers leave graphics
// afterwards. The toolbar pointer is cleared so that a second call would pass over it.
void FreeEverything() {
  if (editor.toolbar != nullptr) editor.toolbar->Done(true);
  editor.toolbar = nullptr;
  DisposeSlideListView();
  DisposePictureStore();
  CloseRestoreStore(RestoreStore);
  FreeStreamBuffer();
}

// Callers count on this not returning: AskToEnd, for one, has no return after it.
[[noreturn]] void End(int code) {
  FreeEverything();
  LeaveGraphics();
  DosExit(code);
}

std::string LoadFailure(uint16_t error) {
  std::string reason;
  if (error == 102) reason = _("soubor nelze otevřít, nebo jeho délka\rnení násobkem 89 bajtů (délky snímku)");
  else if (error == LoadOutOfMemory) reason = _("na jeho snímky nestačí paměť");
  else reason = _("chyba čtení (chyba DOS ") + std::to_string(error) + ")";
  return Utf8ToKamenicky(_("Prezentaci nelze načíst:\r")) + editor.path + "\r" + Utf8ToKamenicky(reason) + "\r" +
         Utf8ToKamenicky(_("Editor začíná s prázdnou prezentací;\rsoubor zůstal, jak byl."));
}

// A question with the answers "Přepsat" and "Zpět": true for the first.
bool AskToOverwrite(const std::string& question) {
  return AskQuestion(Utf8ToKamenicky(_("Uložení")), editor.path + "\r" + Utf8ToKamenicky(question),
                     {Utf8ToKamenicky(_("~P~řepsat")), Utf8ToKamenicky(_("~Z~pět"))}, HelpSaveQuestion) == CommandOk;
}

// F2: true when the file now holds the slides. The file is not replaced
// unasked when it was not read, when someone else changed it since it was
// read, or when it is read-only.
bool Save() {
  if (editor.readOnly) {
    MessageBox(
        Utf8ToKamenicky(_("Prezentace je otevřena jen pro čtení:\rupravuje ji jiný editor.\rZměny nelze uložit.")));
    return false;
  }
  if (editor.loadFailed && !AskToOverwrite(_("Soubor nebyl načten.\rPřepsat ho touto prezentací?"))) return false;
  if (DiskChangedSince(editor.disk, editor.path) &&
      !AskToOverwrite(_("Soubor mezitím změnil jiný program.\rPřepsat ho touto prezentací?"))) {
    return false;
  }
  const std::string host = HostPath(editor.path);
  if (!host.empty() && FileIsReadOnly(host) && !AskToOverwrite(_("Soubor je jen pro čtení.\rPřesto ho přepsat?"))) {
    return false;
  }
  std::string problem = SavePresentation(editor.path);
  if (!problem.empty()) {
    MessageBox(problem);
    return false;
  }
  editor.savedBytes = SlideBytes();
  editor.disk = TakeDiskSnapshot(editor.path);
  editor.loadFailed = false;
  if (DosFileExists(RecoveryPath(editor.path))) DosDelete(RecoveryPath(editor.path));
  DrawTitleLine();
  return true;
}

// Esc: the end, after the question when there are unsaved changes.
void AskToEnd() {
  if (!Modified()) End(0);
  if (editor.readOnly) {
    uint16_t answer =
        AskQuestion(Utf8ToKamenicky(_("Konec")),
                    Utf8ToKamenicky(_("Prezentace je otevřena jen pro čtení;\rzměny nelze uložit.\rSkončit bez nich?")),
                    {Utf8ToKamenicky(_("~S~končit")), Utf8ToKamenicky(_("~Z~pět"))}, HelpSaveQuestion);
    if (answer == CommandOk) End(0);
    return;
  }
  uint16_t answer = AskQuestion(Utf8ToKamenicky(_("Konec")),
                                Utf8ToKamenicky(_("Prezentace má neuložené změny.\rUložit je před koncem?")),
                                {Utf8ToKamenicky(_("~U~ložit")), Utf8ToKamenicky(_("~N~eukládat")), Utf8ToKamenicky(_("~Z~pět"))},
                                HelpSaveQuestion);
  if (answer == CommandOk && Save()) End(0);
  if (answer == CommandEndSecond) End(0);
}

// After a show: the keys typed during it dropped, the editor's screen and
// palette again.
void BackFromShow() {
  FlushKeys();  // the Esc that stopped the show, and keys typed during it, are not for the editor
  ClearEvent(InputEvent);
  UseDialogLayout();
  DrawScreen();
}

// F5: the player's playback from the current slide, then the editor's
// screen and palette again.
void Play() {
  HideMouse();
  // The pass follows the list from FirstSlide; the slides before the current
  // one are left out for the pass only.
  SlideNode* first = FirstSlide;
  FirstSlide = TheSlideListView->currentNode;
  ClearDevice();
  PlayPresentation(false);
  FirstSlide = first;
  BackFromShow();
}

// F6: the current slide alone as the player shows it, drawn with its draw
// effect, left for its time (a key cuts it short) and erased with its erase
// effect; then the editor's screen as it was.
void TryEffect() {
  SlideNode* node = TheSlideListView->currentNode;
  if (node == nullptr || node->record.nameLength == 0) return;
  const SlideRecord& record = node->record;
  const std::string path = SlideFolder(record) + SlideName(record);
  PictureFacts facts = ReadPictureFacts(path);
  if (facts.result != 0) {
    MessageBox(SlideName(record) + "\r" + FactsInOneLine(facts));
    return;
  }
  HideMouse();
  ClearDevice();
  ResetPreviousSlide();
  bool aborted = ShowSlide(path, true, record.drawEffect, record.time, record.eraseEffect);
  FinishPresentation(aborted);
  BackFromShow();
}

void ChangePicture() {
  SlideNode* node = TheSlideListView->currentNode;
  if (node == nullptr) return;
  if (ChoosePicture(SlideFolder(node->record), FolderOfDosPath(editor.path), node->record)) DrawSlideList();
}

// A new slide before the current one, with the picture the chooser gives;
// none when the chooser is left without one.
void InsertPicture() {
  if (InsertSlideBeforeCurrent() == nullptr) {
    MessageBox(Utf8ToKamenicky(_("Na další snímek nestačí paměť.")));
    return;
  }
  DrawSlideList();
  const std::string folder = FolderOfDosPath(editor.path);
  if (!ChoosePicture(folder, folder, TheSlideListView->currentNode->record)) DeleteCurrentSlide();
  DrawSlideList();
}

// Ctrl+Z (back) and Ctrl+Y (forward): the slides as before the newest
// change, or again as after the change undone last.
void StepHistory(bool back) {
  std::string slides;
  int16_t position;
  if (!(back ? UndoStep(&slides, &position) : RedoStep(&slides, &position))) return;
  DropRun();
  if (!SetSlides(slides, position)) {
    back ? RedoStep(&slides, &position) : UndoStep(&slides, &position);
    MessageBox(Utf8ToKamenicky(_("Na další snímek nestačí paměť.")));
    return;
  }
  DrawSlideList();
}

void Paste() {
  int result = PasteBeforeCurrent();
  if (result == 1) MessageBox(Utf8ToKamenicky(_("Nejsou zkopírované žádné snímky:\rCtrl+C nebo Ctrl+X je vybere.")));
  if (result == 2) MessageBox(Utf8ToKamenicky(_("Na vložené snímky nestačí paměť.")));
}

void ShowTopic(int16_t topic) {
  ShowHelp(topic);
  ClearEvent(InputEvent);
}

// Topic 0 stands for an empty help history; Alt+F1 then shows the contents.
int16_t LastHelpTopic() {
  int16_t topic = NewestHelpEntry().topic;
  return topic != 0 ? topic : static_cast<int16_t>(HelpContentsTopic);
}

void HandleCommand(uint16_t command) {
  switch (command) {
    case CommandInsertPicture:
    case CommandInsert:
      DropRun();
      InsertPicture();
      break;
    case CommandChangePicture:
      if (TheSlideListView->currentNode == TailSlide) InsertPicture();
      else ChangePicture();
      break;
    case CommandDeleteSlide:
    case CommandDelete:
      if (RunSelected()) DeleteRun();
      else if (DeleteCurrentSlide()) DrawSlideList();
      break;
    case CommandHelp: ShowTopic(static_cast<int16_t>(InputEvent.info2)); break;
    case CommandSave: Save(); break;
    case CommandPlay: Play(); break;
    case CommandTryEffect: TryEffect(); break;
    case CommandShowHelp: ShowTopic(HelpEditorKeys); break;
    case CommandEnd: AskToEnd(); break;
    default: break;
  }
}

// The editor's own keys, taken before the view sees them; false for others.
bool HandleEditorKey() {
  switch (InputEvent.key) {
    case KeyF1: ShowTopic(HelpEditorKeys); return true;
    case KeyShiftF1: ShowTopic(HelpContentsTopic); return true;
    case KeyAltF1: ShowTopic(LastHelpTopic()); return true;
    case KeyF2: Save(); return true;
    case KeyF5: Play(); return true;
    case KeyF6: TryEffect(); return true;
    case KeyEsc: AskToEnd(); return true;
    case KeyCtrlZ: StepHistory(InputEvent.shift == 0); return true;  // Ctrl+Shift+Z redoes
    case KeyCtrlY: StepHistory(false); return true;
    case KeyCtrlUp: MoveRun(-1); return true;
    case KeyCtrlDown: MoveRun(1); return true;
    case KeyShiftUp: ExtendRun(-1); return true;
    case KeyShiftDown: ExtendRun(1); return true;
    case KeyShiftPgUp: ExtendRun(S16(-TheSlideListView->ShownRows())); return true;
    case KeyShiftPgDn: ExtendRun(TheSlideListView->ShownRows()); return true;
    case KeyCtrlC: CopyRun(); return true;
    case KeyCtrlX:
      if (CopyRun()) DeleteRun();
      return true;
    case KeyCtrlV: Paste(); return true;
    case KeyDel:
      if (!RunSelected()) return false;
      DeleteRun();
      return true;
    default: return false;
  }
}

// Keys that move the current slide, and the mouse in the table, leave a
// selected run (Shift with an arrow makes one).
bool LeavesRun() {
  if (InputEvent.kind == EventMouse) return MouseInside(TheSlideListView->Bounds());
  if (InputEvent.kind != EventKey) return false;
  const int16_t key = InputEvent.key;
  return key == KeyUp || key == KeyDown || key == KeyPgUp || key == KeyPgDn || key == KeyHome || key == KeyEnd ||
         key == KeyIns;
}

void HandleEvent() {
  if (InputEvent.kind == EventKey) {
    int16_t key = InputEvent.key;
    ClearEvent(InputEvent);
    InputEvent.kind = EventKey;
    InputEvent.key = key;
    if (HandleEditorKey()) {
      ClearEvent(InputEvent);
      return;
    }
  }
  if (InputEvent.kind == EventKey && InputEvent.alt != 0) editor.toolbar->TakeHotKey();
  if (InputEvent.kind == EventMouse && MouseInside(editor.toolbar->Bounds())) editor.toolbar->HandleEvent();
  if (RunSelected() && LeavesRun()) DropRun();
  if (InputEvent.kind == EventMouse || InputEvent.kind == EventKey) {
    // A cell edited with a run selected is edited in every slide of the run.
    SlideNode* node = TheSlideListView->currentNode;
    const bool runEdit = RunSelected() && InputEvent.kind == EventKey && node != nullptr;
    SlideRecord before{};
    if (runEdit) before = node->record;
    TheSlideListView->HandleEvent();
    if (runEdit && std::memcmp(&before, &node->record, sizeof before) != 0) ApplyToRun(before);
  }
  if (InputEvent.kind == EventCommand) {
    uint16_t command = InputEvent.command;
    ClearEvent(InputEvent);
    HandleCommand(command);
  }
}

// The window was closed: unsaved changes go to the recovery file, which the
// next start offers, and the editor ends.
[[noreturn]] void KeepChangesAndEnd() {
  if (!Modified()) End(0);
  if (editor.readOnly) {
    // The recovery file is the other editor's.
    FreeEverything();
    LeaveGraphics();
    ReportError("the window was closed on unsaved changes of " + editor.path +
                ", which was open read-only because another editor has it; they are not kept");
    DosExit(1);
  }
  const std::string recovery = RecoveryPath(editor.path);
  std::string problem = SavePresentation(recovery, true);
  FreeEverything();
  LeaveGraphics();
  if (!problem.empty()) {
    std::replace(problem.begin(), problem.end(), '\r', ' ');
    ReportError("the window was closed on unsaved changes, and they cannot be kept in " + recovery + ":");
    ReportError(problem);
    DosExit(1);
  }
  ReportError("the window was closed on unsaved changes; they are kept in " + recovery +
              ", which the next start offers");
  DosExit(0);
}

// Offers the slides kept when the window was closed on unsaved changes.
void OfferRecovery() {
  const std::string recovery = RecoveryPath(editor.path);
  if (editor.readOnly || !DosFileExists(recovery)) return;
  uint16_t answer = AskQuestion(
      Utf8ToKamenicky(_("Obnovení")),
      Utf8ToKamenicky(_("Při zavření okna zůstaly neuložené změny\rv souboru ")) + recovery +
          Utf8ToKamenicky(_(".\rObnovit je? (Uloží se až klávesou F2.)")),
      {Utf8ToKamenicky(_("~O~bnovit")), Utf8ToKamenicky(_("~Z~ahodit")), Utf8ToKamenicky(_("~N~echat"))}, HelpSaveQuestion);
  if (answer == CommandOk) {
    uint16_t error = LoadPresentation(recovery);
    if (error != 0) {
      MessageBox(Utf8ToKamenicky(_("Obnovené změny nelze načíst.")));
      LoadPresentation(editor.path);
    }
    TheSlideListView->ShowList();
  } else if (answer == CommandEndSecond) {
    DosDelete(recovery);
  }
  DrawScreen();
}

}  // namespace

bool AnswerInformationRequest(int argc, char** argv) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", Version);
    return true;
  }
  if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0) return false;
  std::fputs(
      "Usage: mrqedit [PRESENTATION]\n"
      "       mrqedit --help | --version\n"
      "\n"
      "Edits a presentation of the MRQ player (a file of 89-byte slide records) on\n"
      "the same emulated PC as mrq. Without a name it edits NOVA.MRQ in the current\n"
      "folder; a file that does not exist yet is made by the first save.\n"
      "\n"
      "Keys: arrows, PgUp, PgDn move in the slide list; Enter edits a cell (the\n"
      "picture opens the picture chooser, the effects their menus, the time its\n"
      "dialog); Ins inserts a slide with a picture before the current one, Del\n"
      "deletes it; F2 saves; F5 plays from the current slide (Esc stops); F6 shows\n"
      "the current slide drawn and erased with its effects; F1 help on the keys,\n"
      "Shift+F1 the contents, Alt+F1 the last topic; Esc ends, asking first when\n"
      "there are unsaved changes.\n"
      "\n"
      "Ctrl+Z undoes a change, back to the file as loaded; Ctrl+Y or Ctrl+Shift+Z\n"
      "redoes it. Shift with the arrows selects a run of slides: Del deletes it,\n"
      "Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste it (the paste goes before the\n"
      "current slide), and an effect, time or mark edited then applies to every\n"
      "slide of it. Ctrl+Up and Ctrl+Down move the run or the current slide. The\n"
      "bottom line shows the current slide's picture: format, size and colours, or\n"
      "why the player cannot show it. The picture chooser previews the highlighted\n"
      "picture and lists photos (JPEG, PNG, WebP, ...) too; a chosen photo is\n"
      "prepared as mrqtool prepare does, into a new BMP file in the presentation's\n"
      "folder.\n"
      "\n"
      "A save writes a new file beside the presentation and puts it in the old one's\n"
      "place in one step, so a failed save leaves the old file as it was; the file\n"
      "keeps its mode, owner, group and links. A save asks before it replaces a\n"
      "read-only file or one another program changed since it was read. While the\n"
      "editor has a presentation open, a second editor of it opens it read-only.\n"
      "When the window is closed on unsaved changes they are kept in\n"
      "PRESENTATION.REC, which the next start offers to recover.\n"
      "\n"
      "The emulated PC is set by the MRQ_* variables, as for mrq (see mrq(1)).\n",
      stdout);
  return true;
}

void RunEditor(const char* namedPresentation) {
  ResetPlayer();  // every module's defaults, the directories first
  AdapterKind adapter = DetectAdapter();
  if (adapter == AdapterKind::None) {
    TextWriteLine(_("Minimalni pozadovany mod EGA, program ukoncen !"));
    TextWriteLine();
    DosExit(1);
  }
  if (ParamCount() > 1) {
    ReportError("takes one presentation at most (see mrqedit --help)");
    DosExit(2);
  }
  editor.path = PresentationPath.empty() ? DefaultPresentationName : PresentationPath;
  if (ParamStr(1).size() > PresentationPath.size()) {
    ReportError("the presentation's name is longer than the 79 characters the player reads");
    DosExit(2);
  }
  // The editor reaches the file by its DOS name: a character the code page
  // has no letter for would name another file ('?' in its place).
  if (namedPresentation != nullptr && KamenickyToUtf8(ParamStr(1)) != namedPresentation) {
    ReportError("the presentation's name has characters that DOS names (the Kamenicky code page) cannot hold; "
                "rename the file or give another name");
    DosExit(2);
  }
  LockTemporaryFiles();
  if (EnterGraphics(adapter) != GraphOk) {
    ReportError("the graphics mode cannot be set");
    DosExit(1);
  }
  SetUpDirectories();
  MemoryBudget budget;
  if (!ComputeMemoryBudget(budget)) {
    LeaveGraphics();
    ReportError("not enough memory (MRQ_MEMORY) for the editor");
    DosExit(1);
  }
  OpenStores(budget);
  StartInput();
  DoubleClickTime = 50;  // a second press within half a second opens a cell or a folder
  if (OpenProgramFonts() != FontOk) {
    LeaveGraphics();
    ReportError("cannot read the font file " + ProgramDirectory + FontFileName);
    DosExit(1);
  }
  UseDialogLayout();
  UseHelpViewer();
  StartPhotoPreparing();
  ScreenRect = Rect{0, 0, Graphics.largestX, Graphics.largestY};

  CreateSlideListView();
  editor.toolbar = new Toolbar(Rect{0, 21, S16(ListLeft + 1), S16(Graphics.largestY - 21)});
  // While the editor has the presentation open it holds its lock; a second
  // editor may only look at it.
  LockResult lock = LockResult::Unavailable;
  if (!HostPath(editor.path).empty()) lock = TakeEditLock(HostPath(editor.path));
  AtDosExit(ReleaseEditLock);
  std::string failure;
  if (DosFileExists(editor.path)) {
    uint16_t error = LoadPresentation(editor.path);
    if (error != 0) {
      ClearSlideList();
      editor.loadFailed = true;
      failure = LoadFailure(error);
    }
  } else if (HostPath(editor.path).empty() || access(HostPath(editor.path).c_str(), F_OK) == 0) {
    // An unknown drive, a folder or a device: nothing a save could replace.
    editor.loadFailed = true;
    failure = Utf8ToKamenicky(_("Prezentaci nelze načíst:\r")) + editor.path +
              Utf8ToKamenicky(_("\rnení soubor (složka, zařízení nebo neznámá jednotka)."));
  }
  TheSlideListView->ShowList();
  editor.savedBytes = SlideBytes();
  editor.disk = TakeDiskSnapshot(editor.path);
  ResetSlideRuns();
  StartHistory(editor.savedBytes, 1);
  DrawScreen();
  if (lock == LockResult::HeldElsewhere) {
    uint16_t answer = AskQuestion(
        Utf8ToKamenicky(_("Prezentace je otevřena")),
        editor.path + Utf8ToKamenicky(_("\rprávě upravuje jiný editor.\rOtevřít ji jen pro čtení?")),
        {Utf8ToKamenicky(_("~J~en číst")), Utf8ToKamenicky(_("~K~onec"))}, HelpSaveQuestion);
    if (answer != CommandOk) {
      FreeEverything();
      LeaveGraphics();
      ReportError(editor.path + " is being edited by another mrqedit; ended without opening it");
      DosExit(1);
    }
    editor.readOnly = true;
    DrawTitleLine();
  }
  if (!failure.empty()) MessageBox(failure);
  OfferRecovery();
  NoteSlides(SlideBytes(), TheSlideListView->currentIndex);  // a recovery is a step of its own

  for (;;) {
    GetEvent();
    // Every modal run ends on the Esc a closed window sends; here the editor
    // tells that Esc from a typed one.
    if (HostWindowClosed()) KeepChangesAndEnd();
    if (InputEvent.kind == EventNothing) continue;
    HandleEvent();
    NoteSlides(SlideBytes(), TheSlideListView->currentIndex);
    UpdateFacts(true);
    if (Modified() != editor.titleModified) DrawTitleLine();
  }
}
