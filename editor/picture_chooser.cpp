/*
 * Runs a modal dialog that picks a picture or a photo and stores its name and folder in a slide
 * record. PictureChooser holds the folder, its entries, the highlight and the scroll position;
 * FileList draws from these and passes keys and clicks back to it. Highlight changes go through
 * Select, which also scrolls, reads the facts and the preview, sets the scroll bar and redraws.
 * OK, Enter and a double click on a file end in the same command, which Accept lets through or
 * stops. The preview borrows screen colours, so the palette is put back when the dialog ends.
 */
#include "editor/picture_chooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/photo_preparing.h"
#include "editor/picture_facts.h"
#include "editor/picture_preview.h"
#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/messages.h"
#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/key_codes.h"
#include "player/input/mouse.h"
#include "player/ui/button.h"
#include "player/ui/layout.h"
#include "player/ui/message_box.h"
#include "player/ui/scroll_bar.h"
#include "player/ui/view.h"
#include "player/ui/view_drawing.h"

namespace {

// Arithmetic on 16-bit coordinates yields int, and braced initialisers refuse to narrow that back
// without a cast.
int16_t S16(int value) { return static_cast<int16_t>(value); }

// Capacities of the slide record's strings.
constexpr size_t NameCapacity = sizeof(SlideRecord::name);
constexpr size_t DirectoryCapacity = sizeof(SlideRecord::directory);

// One row of the list. folder and photo are never both true: a folder called "X.JPG" is a plain
// folder.
struct Entry {
  std::string name;  // Kamenicky
  bool folder = false;
  bool photo = false;  // a file that is prepared when it is chosen
};

// Works byte by byte through the Kamenicky table, so the length stays the same.
std::string UpperCase(const std::string& kamenicky) {
  std::string upper = kamenicky;
  for (char& c : upper) c = static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(c)));
  return upper;
}

// Judges by the text after the last dot only. A wrongly named file is still listed, and the
// reading of its facts then tells what it is.
bool IsPictureName(const std::string& kamenicky) {
  size_t dot = kamenicky.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = UpperCase(kamenicky.substr(dot + 1));
  return extension == "PCX" || extension == "GIF" || extension == "TIF" || extension == "TIFF" ||
         extension == "BMP";
}

// The folder's subfolders (with ".." first below a drive's root) and its
// pictures, folders first, each part in the order of their capitals.
std::vector<Entry> ListFolder(const std::string& folder, bool* listed) {
  std::vector<Entry> entries;
  std::error_code error;
  std::string host = HostPath(folder);
  // With an error code the iterator does not throw: a folder that is missing or cannot be read
  // shows up in *listed instead.
  std::filesystem::directory_iterator it(host, std::filesystem::directory_options::skip_permission_denied, error);
  *listed = !host.empty() && !error;
  // *listed is already settled here. An error while stepping ends the loop and keeps the entries
  // found so far.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string hostName = it->path().filename().string();
    std::string name = Utf8ToKamenicky(hostName);
    // Names without a Kamenicky form, or with control characters, cannot be
    // written into a record.
    if (KamenickyToUtf8(name) != hostName) continue;
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) continue;
    // These overloads report failure as false instead of throwing, so an entry whose kind cannot
    // be determined is left out. Both tests follow symbolic links, so a link to a folder is listed
    // as a folder.
    std::error_code kindError;
    bool folderEntry = it->is_directory(kindError);
    const bool photo = !folderEntry && IsPhotoName(name);
    if (!folderEntry && !(it->is_regular_file(kindError) && (IsPictureName(name) || photo))) continue;
    entries.push_back({name, folderEntry, photo});
  }
  // The plain names break ties, so "a.bmp" and "A.BMP", which can stand side by side on the host,
  // keep a fixed order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    std::string ua = UpperCase(a.name), ub = UpperCase(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  // A drive's root such as "C:\" has three characters and gets no ".." row. The row is added after
  // the sorting, so it stays first even before names that would sort ahead of it.
  if (folder.size() > 3) entries.insert(entries.begin(), Entry{"..", true});
  return entries;
}

class PictureChooser;

// The list of the chooser's folder: rows of names, the highlighted one in
// inverse colours; the mouse picks a row, a double click opens it.
class FileList : public View {
 public:
  FileList(const Rect& listBounds, PictureChooser* listChooser) : chooser(listChooser) {
    bounds = listBounds;
    options = OptionSelectable;
    helpContext = HelpPictureChooser;
  }
  void Draw() override;
  void HandleEvent() override;

  // Two pixels more than the text, so neighbouring rows do not touch.
  static int16_t RowHeight() { return S16(Graphics.textHeight + 2); }
  // The 4 pixels are the frame, two above and two below the rows.
  int16_t Rows() const { return S16((bounds.y2 - bounds.y1 - 4) / RowHeight()); }

 private:
  PictureChooser* chooser;
};

// The dialog and the state behind its list. Between events selected lies within the visible rows,
// from top to top + Rows() - 1; Select and the scroll bar branch of HandleEvent both keep it so.
class PictureChooser : public Dialog {
 public:
  PictureChooser(const std::string& startFolder, const std::string& preparedFolder)
      : Dialog(Rect{0, 0, 620, 330}, OptionCentred, Utf8ToKamenicky(_("Výběr obrázku"))), photoFolder(preparedFolder) {
    helpContext = HelpPictureChooser;
    // The height is the 4 pixels of the frame plus 14 rows, so Rows() comes out as exactly 14.
    list = new FileList(Rect{12, 52, 300, S16(52 + 4 + 14 * FileList::RowHeight())}, this);
    Insert(list);
    bar = new ScrollBar(Rect{302, 52, S16(302 + ArrowWidth), list->Bounds().y2}, OptionVerticalBar | OptionReportWhileDragging);
    Insert(bar);
    // The preview, a quarter of the screen framed, with the facts under it.
    preview = Rect{S16(bar->Bounds().x2 + 14), 52, S16(bar->Bounds().x2 + 14 + PreviewWidth() + 3),
                   S16(52 + PreviewHeight() + 3)};
    Insert(new Button({.command = CommandOk,
                       .alternativeCommand = 0,
                       .helpContext = HelpPictureChooser,
                       .bounds = Rect{508, S16(list->Bounds().y2 - 62), 608, S16(list->Bounds().y2 - 34)},
                       .options = OptionSelectable | OptionTitle,
                       .title = "OK"}));
    Insert(new Button({.command = CommandCancel,
                       .alternativeCommand = 0,
                       .helpContext = HelpBackButton,
                       .bounds = Rect{508, S16(list->Bounds().y2 - 28), 608, list->Bounds().y2},
                       .options = OptionSelectable | OptionTitle,
                       .title = Utf8ToKamenicky(_("Zpět"))}));
    MakeCurrent(list);
    // Must come last: it reaches Select, which uses both the list and the bar. Nothing is drawn
    // yet, as drawn is still false.
    OpenFolder(startFolder);
  }

  void Draw() override {
    Dialog::Draw();
    // From here on changes may paint themselves; this first Redraw adds the path, the preview and
    // the facts to what the base class has drawn.
    drawn = true;
    Redraw();
  }

  void HandleEvent() override {
    // Plain letters jump to a name; the window hands only Alt letters on.
    if (InputEvent.kind == EventKey && InputEvent.alt == 0 && InputEvent.ctrl == 0 && InputEvent.key > KeySpace &&
        InputEvent.key <= KeyLastTypedCharacter) {
      // Taken before the base class sees the key, so a typed letter goes to the list whichever
      // control is current.
      JumpToLetter(static_cast<char>(InputEvent.key));
      ClearEvent(InputEvent);
      return;
    }
    // The checks below come after this call because handling an event can leave a command in
    // InputEvent, from the scroll bar or for OK.
    Dialog::HandleEvent();
    if (InputEvent.kind == EventCommand && InputEvent.infoPointer == bar && InputEvent.command >= CommandScrollBy &&
        InputEvent.command <= CommandThumb) {
      // The bar decides the first visible row and the highlight follows to the nearest one. With
      // 14 rows and top at 20, a highlight at 5 moves to 20 and one at 40 moves to 33; one already
      // in view stays and only the drawing is renewed.
      top = bar->Value();
      if (selected < top) Select(top);
      else if (selected >= top + list->Rows()) Select(top + list->Rows() - 1);
      else Redraw();
      ClearEvent(InputEvent);
    }
    // A refused OK is cleared here, so it does not end the dialog. An accepted one is left in
    // InputEvent for the modal loop.
    if (InputEvent.kind == EventCommand && InputEvent.command == CommandOk && !Accept()) ClearEvent(InputEvent);
  }

  // Moves the highlight (kept within the list) and shows its facts.
  void Select(int index) {
    // An empty list gives -1. The max below then keeps the clamp's bounds in order and selected
    // becomes 0, so code that indexes entries by selected has to test for an empty list first.
    int last = static_cast<int>(entries.size()) - 1;
    selected = std::clamp(index, 0, std::max(last, 0));
    // Scrolls only as far as needed: with 14 rows and top at 0, selecting entry 14 makes top 1.
    if (selected < top) top = selected;
    if (selected >= top + list->Rows()) top = selected - list->Rows() + 1;
    ReadFacts();
    // The bar's largest value is the last useful top: 20 entries in 14 rows give 19 - 14 + 1 = 6.
    // A list that fits gives 0.
    bar->SetParams(S16(std::max(last - list->Rows() + 1, 0)), S16(top), S16(list->Rows()));
    Redraw();
  }

  // Enter or a double click: a folder opens, a file is chosen.
  void Activate() {
    if (entries.empty()) return;
    const Entry& entry = entries[static_cast<size_t>(selected)];
    if (!entry.folder) {
      // The same command as the OK button's, so the checks in Accept apply to both ways of
      // choosing.
      MakeCommandEvent(CommandOk, list, 0);
      return;
    }
    if (entry.name == "..") {
      OpenParent();
    } else {
      // entry refers into entries, which OpenFolder replaces. The path is built as a new string
      // before the call, and entry must not be used after it.
      OpenFolder(folder + entry.name + "\\");
    }
  }

  void OpenParent() {
    if (folder.size() <= 3) return;  // "C:\" has no parent
    // The search starts before the trailing backslash. For "C:\SHOW\OLD\" cut is 7, so left is
    // "OLD" and the parent is "C:\SHOW\".
    size_t cut = folder.rfind('\\', folder.size() - 2);
    std::string left = folder.substr(cut + 1, folder.size() - cut - 2);
    OpenFolder(folder.substr(0, cut + 1));
    // Highlights the folder just left, so that Enter would go back into it. If the parent does not
    // list it, the highlight stays where OpenFolder put it.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].folder && entries[i].name == left) Select(static_cast<int>(i));
    }
  }

  // What OK chose: the picture's name and folder (for a photo, the
  // prepared picture's).
  const std::string& ChosenName() const { return chosenName; }
  const std::string& ChosenFolder() const { return chosenFolder; }
  const std::vector<Entry>& Entries() const { return entries; }
  int Selected() const { return selected; }
  int Top() const { return top; }

  // Paints the changing parts in the dialog's own coordinates, so the viewport has to be set to
  // its bounds first, as Redraw does. The mouse pointer is hidden meanwhile so that it is not
  // painted over.
  void DrawContents() {
    HideMouse();
    SelectFont(DialogFont);
    SetTextAlign(0, 1);
    FillRectColour(FaceColour, Rect{12, 28, 608, 48});
    SetDrawColour(FrameColour);
    // A path too wide for the line loses characters at its front. Each pass drops four and puts
    // "..." before the rest, so it gets one character shorter and the innermost folder stays
    // readable.
    std::string shown = folder;
    while (shown.size() > 3 && TextWidth(shown) > 590) shown = "..." + shown.substr(4);
    DrawText(shown, 12, 38);
    list->Draw();
    bar->Draw();
    SunkenFace(preview);
    Rect inside = preview;
    // The framed rectangle is 4 pixels larger than the preview each way, so taking 2 off every
    // side leaves exactly the preview's size.
    GrowRect(-2, -2, inside);
    FillRectColour(FaceColour, inside);
    // The dialog's viewport is its bounds: the preview goes to the screen.
    Rect saved;
    GetViewportRect(saved);
    SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
    // With nothing to preview, the standard colours return, so those of the last picture do not
    // linger on the screen.
    if (shownPreview.pixels.empty()) EndPreviewColours();
    else DrawPreview(shownPreview, S16(bounds.x1 + inside.x1), S16(bounds.y1 + inside.y1));
    // The facts below are placed in dialog coordinates again.
    SetViewportRect(saved);
    Rect info{preview.x1, S16(preview.y2 + 8), 500, list->Bounds().y2};
    FillRectColour(FaceColour, info);
    SetDrawColour(FrameColour);
    SetTextAlign(0, 2);
    int16_t y = info.y1;
    size_t start = 0;
    // Draws one line per part between '\r' characters. An empty part still moves y down, so "\r\r"
    // leaves a blank line. After the last part start is facts.size() + 1, which ends the loop.
    while (start <= facts.size()) {
      size_t end = facts.find('\r', start);
      if (end == std::string::npos) end = facts.size();
      DrawText(facts.substr(start, end - start), info.x1, y);
      y = S16(y + Graphics.textHeight + 2);
      start = end + 1;
    }
    ShowMouse();
  }

 private:
  // Lists the folder before touching the state, so a failed listing leaves the shown folder as it
  // was. The wanted path has to end in a backslash, because names are appended to it directly.
  void OpenFolder(const std::string& wanted) {
    bool listed = false;
    std::vector<Entry> found = ListFolder(wanted, &listed);
    // An empty folder member means the call from the constructor, where there is no earlier list
    // to stay with.
    if (!listed && !folder.empty()) {
      MessageBox(Utf8ToKamenicky(_("Složku nelze přečíst:\r")) + wanted);
      return;
    }
    if (!listed) {
      // The start folder is not there: the current folder is.
      std::string current = DosCurrentDirectory();
      // A root already ends in its backslash; a longer path gets one here.
      folder = current.size() > 3 ? current + "\\" : current;
      found = ListFolder(folder, &listed);
    } else {
      folder = wanted;
    }
    entries = found;
    // Select moves top only when the highlight would be out of view, so the old folder's scroll
    // position is reset first.
    top = 0;
    Select(0);
  }

  // Searches from the entry after the highlight and wraps round, so pressing the same letter again
  // steps through the names that begin with it. With 5 entries and the highlight on 3 the order is
  // 4, 0, 1, 2, 3. An empty list skips the loop, and with it the division by n.
  void JumpToLetter(char letter) {
    char wanted = static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(letter)));
    size_t n = entries.size();
    for (size_t step = 1; step <= n; ++step) {
      size_t i = (static_cast<size_t>(selected) + step) % n;
      const std::string& name = entries[i].name;
      if (!name.empty() && static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(name[0]))) == wanted) {
        Select(static_cast<int>(i));
        return;
      }
    }
  }

  // The facts and the preview of the highlighted entry, read anew when
  // another is highlighted: a picture as the player loads it, a photo as
  // it is prepared.
  void ReadFacts() {
    const std::string path = entries.empty() ? std::string() : folder + entries[static_cast<size_t>(selected)].name;
    // Selecting the same entry again does not load its file a second time. The empty path is
    // excluded because factsPath starts out empty, and an empty first folder would otherwise show
    // no message.
    if (path == factsPath && !path.empty()) return;
    factsPath = path;
    shownPreview = PicturePreview{};
    // Reset before the early returns below, so AcceptPhoto cannot take the photo of an entry
    // highlighted earlier.
    photoReady = false;
    if (entries.empty()) {
      facts = Utf8ToKamenicky(_("Ve složce nejsou\ržádné obrázky."));
      return;
    }
    const Entry& entry = entries[static_cast<size_t>(selected)];
    if (entry.folder) {
      facts = Utf8ToKamenicky(entry.name == ".." ? _("Nadřazená složka") : _("Složka"));
      return;
    }
    if (!entry.photo) {
      PictureFacts read = ReadPictureFacts(path);
      facts = FactsInLines(read);
      // The preview is taken at once from the picture store, which the next load overwrites.
      if (read.result == 0) shownPreview = PreviewOfStoredPicture();
      return;
    }
    int width = 0, height = 0;
    // The prepared picture stays in photo, so OK only has to write it and need not decode again.
    photoReady = PreparePhoto(HostPath(path), &photo, &width, &height);
    std::string text = _("Formát: ") + PhotoFormatName(entry.name) + "\r";
    if (photoReady) {
      text += WithNumbers(_("%d x %d bodů"), {width, height}) + "\r\r" +
              WithNumbers(_("Výběr ho připraví jako\rBMP %d x %d, 16 barev."), {photo.width, photo.height});
      shownPreview = PreviewOfPicture(photo);
    } else {
      text += _("\rNelze připravit:\rsoubor je poškozený\rnebo ho nelze přečíst");
    }
    // The text is put together in UTF-8 and converted once, here; DrawContents needs Kamenicky.
    facts = Utf8ToKamenicky(text);
  }

  // OK: the highlighted file when it fits the record; false (after a message
  // box) when it does not or a folder is highlighted, which then opens.
  bool Accept() {
    if (entries.empty()) return false;
    const Entry& entry = entries[static_cast<size_t>(selected)];
    if (entry.folder) {
      // OK on a folder acts like Enter. Activate replaces entries, so entry is no longer valid
      // after it.
      Activate();
      return false;
    }
    // Branches off before the length checks: the record gets the new short name and the
    // presentation's folder, so a long photo name or path does no harm.
    if (entry.photo) return AcceptPhoto(entry);
    if (entry.name.size() > NameCapacity) {
      MessageBox(Utf8ToKamenicky(WithNumbers(_("Název souboru je delší než %d znaků,\rsnímek ho nepojme."),
                                             {static_cast<long>(NameCapacity)})));
      return false;
    }
    // The trailing backslash is part of the length, as it is stored too.
    if (folder.size() > DirectoryCapacity) {
      MessageBox(Utf8ToKamenicky(WithNumbers(_("Cesta ke složce je delší než %d znaků,\rsnímek ji nepojme."),
                                             {static_cast<long>(DirectoryCapacity)})));
      return false;
    }
    chosenName = entry.name;
    chosenFolder = folder;
    return true;
  }

  // A photo: prepared into the presentation's folder, the prepared
  // picture chosen; false (after a message box) when it cannot be.
  bool AcceptPhoto(const Entry& entry) {
    if (!photoReady) {
      MessageBox(Utf8ToKamenicky(_("Fotografii nelze připravit:\r")) + entry.name);
      return false;
    }
    // Tested before the writing, so a refusal leaves no file in the folder.
    if (photoFolder.size() > DirectoryCapacity) {
      MessageBox(Utf8ToKamenicky(WithNumbers(_("Cesta ke složce prezentace je delší než %d znaků,\rsnímek ji nepojme."),
                                             {static_cast<long>(DirectoryCapacity)})));
      return false;
    }
    std::string reason;
    // The photo's own path only supplies the new name; the picture data comes from photo. Each
    // accepted OK creates another file.
    std::string name = SavePreparedPhoto(photo, HostPath(folder + entry.name), HostPath(photoFolder), &reason);
    if (name.empty()) {
      MessageBox(Utf8ToKamenicky(_("Připravený obrázek nelze zapsat do složky\r")) + photoFolder + "\r" +
                 Utf8ToKamenicky(reason));
      return false;
    }
    chosenName = Utf8ToKamenicky(name);
    chosenFolder = photoFolder;
    return true;
  }

  // Draws what changed, once the dialog is on the screen.
  void Redraw() {
    // Select already calls this from within the constructor, when the dialog is not on the screen.
    if (!drawn) return;
    Rect saved;
    GetViewportRect(saved);
    SetViewportRect(bounds);  // a dialog of the whole screen: its bounds are screen coordinates
    DrawContents();
    SetViewportRect(saved);
  }

  FileList* list = nullptr;
  ScrollBar* bar = nullptr;
  Rect preview{};
  std::string photoFolder;  // where chosen photos are prepared (DOS form)
  std::string factsPath;    // the entry whose facts and preview are read
  PicturePreview shownPreview;
  SixteenColourPicture photo;  // the highlighted photo, prepared
  // Tells whether photo belongs to the highlighted entry; when false, photo may still hold an
  // earlier picture.
  bool photoReady = false;
  std::string chosenName, chosenFolder;
  // The listed folder in DOS form, ending in a backslash. Empty until the first OpenFolder has
  // run.
  std::string folder;
  std::vector<Entry> entries;
  int selected = 0, top = 0;
  // Kamenicky text with its lines separated by '\r'.
  std::string facts;
  bool drawn = false;
};

void FileList::Draw() {
  SunkenFace(bounds);
  SelectFont(DialogFont);
  SetTextAlign(0, 1);
  int16_t h = RowHeight();
  const std::vector<Entry>& entries = chooser->Entries();
  for (int16_t row = 0; row < Rows(); ++row) {
    size_t index = static_cast<size_t>(chooser->Top() + row);
    // The rows below the last entry keep the blank face drawn above.
    if (index >= entries.size()) break;
    // Rows adjoin without overlapping: with h at 10, row 0 covers y1 + 2 to y1 + 11 and row 1
    // starts at y1 + 12.
    Rect r{S16(bounds.x1 + 3), S16(bounds.y1 + 2 + row * h), S16(bounds.x2 - 3), S16(bounds.y1 + 1 + (row + 1) * h)};
    bool highlighted = static_cast<int>(index) == chooser->Selected();
    if (highlighted) FillRectColour(FrameColour, r);
    SetDrawColour(highlighted ? LightColour : FrameColour);
    const Entry& entry = entries[index];
    // The backslash marks a folder on the screen only; the entry's name does not contain it.
    DrawText(entry.folder ? entry.name + "\\" : entry.name, S16(r.x1 + 4), S16((r.y1 + r.y2) / 2));
  }
}

void FileList::HandleEvent() {
  if (InputEvent.kind == EventKey) {
    int rows = Rows();
    int at = chooser->Selected();
    switch (InputEvent.key) {
      case KeyUp: chooser->Select(at - 1); break;
      case KeyDown: chooser->Select(at + 1); break;
      case KeyPgUp: chooser->Select(at - rows); break;
      case KeyPgDn: chooser->Select(at + rows); break;
      case KeyHome: chooser->Select(0); break;
      case KeyEnd: chooser->Select(static_cast<int>(chooser->Entries().size()) - 1); break;
      case KeyBackspace: chooser->OpenParent(); break;
      // Returns without clearing, because Activate may have made an OK command that ClearEvent
      // would wipe out. The double click below does the same.
      case KeyEnter: chooser->Activate(); return;
      // Keys the list has no use for stay in InputEvent for others to handle.
      default: return;
    }
    ClearEvent(InputEvent);
    return;
  }
  if (InputEvent.kind != EventMouse) return;
  int row = (InputEvent.y - bounds.y1 - 2) / RowHeight();
  int index = chooser->Top() + row;
  // The space below the last entry of a short list is not an entry.
  bool onEntry = row >= 0 && row < Rows() && index < static_cast<int>(chooser->Entries().size());
  // A press on the highlighted row changes nothing, so it causes no redrawing.
  if (onEntry && InputEvent.mouseAction == MouseLeftDown && index != chooser->Selected()) chooser->Select(index);
  if (onEntry && InputEvent.mouseAction == MouseLeftDouble) {
    chooser->Select(index);
    chooser->Activate();
    return;
  }
  ClearEvent(InputEvent);
}

}  // namespace

// Goes through the host path to find the parent and back to DOS form. When no parent or no DOS
// form results, the current directory stands in. A root comes with its backslash, so one is added
// only where it is lacking.
std::string FolderOfDosPath(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  std::string parent = std::filesystem::path(host).parent_path().string();
  std::string folder = parent.empty() ? std::string() : DosPathOfHost(parent);
  if (folder.empty()) folder = DosCurrentDirectory();
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

bool ChoosePicture(const std::string& startFolder, const std::string& photoFolder, SlideRecord& record) {
  Rect saved;
  GetViewportRect(saved);
  // The dialog's bounds are screen coordinates, so the viewport is the whole screen while it runs;
  // the caller's is restored at the end.
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  auto* chooser = new PictureChooser(startFolder, photoFolder);
  uint16_t result = chooser->ExecuteModal(chooser);
  bool chosen = result == CommandOk;
  if (chosen) {
    // The chosen strings are members of the chooser, so they go into the record before Done. On
    // any other result the record is left untouched.
    SetSlideName(record, chooser->ChosenName());
    SetSlideDirectory(record, chooser->ChosenFolder());
  }
  chooser->Done(true);
  EndPreviewColours();
  // The command or key that ended the dialog must not be handled again by the caller.
  ClearEvent(InputEvent);
  SetViewportRect(saved);
  return chosen;
}
