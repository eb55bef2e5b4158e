// The toolkit's and the editor's screens with the English catalogue: every
// translated text drawn in its place and measured there glyph by glyph, the
// hot letters of each dialog, and snapshots against the golden PNGs in
// golden/ (MRQ_UPDATE_GOLDEN=1 writes them anew: look at them before
// committing them). Each check runs in Czech too, where it must hold as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/picture_chooser.h"
#include "editor/picture_preview.h"
#include "editor/presentation_file.h"
#include "editor/question_dialog.h"
#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "player/display/bitmap_text.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"
#include "player/ui/button.h"
#include "player/ui/effect_menu.h"
#include "player/ui/effect_names.h"
#include "player/ui/help_file.h"
#include "player/ui/help_window.h"
#include "player/ui/hot_keys.h"
#include "player/ui/label.h"
#include "player/ui/message_box.h"
#include "player/ui/slide_list_view.h"
#include "player/ui/time_dialog.h"
#include "player/ui/view_drawing.h"
#include "tests/player/ui/dialog_fixture.h"

namespace {

const std::string Catalogue = std::string(MRQ_BIN_DIR) + "/locale/en/LC_MESSAGES/mrq.mo";

struct Glyph {
  uint8_t c;
  int x1, x2;     // the columns of its advance on the screen
  int y;          // its top row on the screen
  Rect viewport;  // in force when it was drawn
};
std::vector<Glyph> glyphs;

void RecordGlyph(uint8_t c, int x, int y, uint8_t advance, uint8_t) {
  glyphs.push_back({c, x, x + advance - 1, y,
                    Rect{Graphics.viewportX1, Graphics.viewportY1, Graphics.viewportX2, Graphics.viewportY2}});
}

std::string Letters(const std::vector<Glyph>& drawn) {
  std::string text;
  for (const Glyph& g : drawn) text += static_cast<char>(g.c);
  return KamenickyToUtf8(text);
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x1) + ".." + std::to_string(r.x2) + ")";
}

// "the glyphs 'Chessb' run out of 20..150" when any glyph leaves the
// columns from x1 to x2; empty otherwise.
std::string Overflow(const std::vector<Glyph>& drawn, int16_t x1, int16_t x2, const std::string& place) {
  for (const Glyph& g : drawn) {
    if (g.x1 < x1 || g.x2 > x2) {
      return "'" + Letters(drawn) + "' runs out of " + place + " " + Describe(Rect{x1, 0, x2, 0});
    }
  }
  return {};
}

// The number of glyphs a text draws (spaces draw none).
size_t GlyphCount(const std::string& kamenicky) {
  return static_cast<size_t>(std::count_if(kamenicky.begin(), kamenicky.end(), [](char c) { return c != ' '; }));
}

enum class Language { Czech, English };

class Screens : public SlideDialogTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    SlideDialogTest::SetUp();
    if (English()) {
      ASSERT_TRUE(UseMessageCatalogue(Catalogue)) << Catalogue;
    }
    ProgramDirectory = DosPathOfHost(std::filesystem::absolute(MRQ_BIN_DIR).string()) + "\\";
    glyphs.clear();
    SetGlyphObserver(RecordGlyph);
  }
  void TearDown() override {
    SetGlyphObserver(nullptr);
    UseCzechMessages();
    SlideDialogTest::TearDown();
  }
  static bool English() { return GetParam() == Language::English; }

  // Draws each child of the window by itself in the window's viewport: its
  // glyphs must stay inside its bounds; windows among the children are
  // walked in turn. origin is the window's top left corner on the screen.
  void ExpectChildrenInPlace(Window& window, int16_t originX, int16_t originY) {
    const Rect& b = window.Bounds();
    const int16_t x1 = static_cast<int16_t>(originX + b.x1), y1 = static_cast<int16_t>(originY + b.y1);
    View* child = window.LastChild();
    do {
      SetViewport(x1, y1, static_cast<int16_t>(originX + b.x2), static_cast<int16_t>(originY + b.y2), true);
      glyphs.clear();
      child->Draw();
      const Rect& place = child->Bounds();
      EXPECT_EQ(Overflow(glyphs, static_cast<int16_t>(x1 + place.x1), static_cast<int16_t>(x1 + place.x2), "its view"),
                "");
      if (auto* inner = dynamic_cast<Window*>(child)) ExpectChildrenInPlace(*inner, x1, y1);
      child = window.PrevChild(child);
    } while (child != window.LastChild());
    SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  }

  // The dialog drawn whole: its title, the last glyphs it draws, inside the
  // drag bar; then every child in its place.
  void ExpectDialogInPlace(Dialog& dialog) {
    SCOPED_TRACE(KamenickyToUtf8(dialog.Title()));
    glyphs.clear();
    dialog.Draw();
    const size_t count = GlyphCount(dialog.Title());
    ASSERT_GE(glyphs.size(), count);
    const std::vector<Glyph> title(glyphs.end() - static_cast<std::ptrdiff_t>(count), glyphs.end());
    const Rect& bar = dialog.DragBar();
    EXPECT_EQ(Overflow(title, static_cast<int16_t>(dialog.Bounds().x1 + bar.x1),
                       static_cast<int16_t>(dialog.Bounds().x1 + bar.x2), "the drag bar"),
              "");
    ExpectChildrenInPlace(dialog, 0, 0);
  }

  // Glyphs drawn outside the viewport in force are cut off: the text did
  // not fit its window.
  static std::string Clipped() {
    for (const Glyph& g : glyphs) {
      if (g.x1 < g.viewport.x1 || g.x2 > g.viewport.x2) {
        return "a text with '" + std::string(1, static_cast<char>(g.c)) + "' runs out of its window " +
               Describe(g.viewport);
      }
    }
    return {};
  }

  // The hot letters of a dialog's buttons and labels, and of its radio
  // items as given, are alike in no two (letters compared as capitals).
  static void ExpectUniqueHotLetters(Window& window, std::vector<std::string> captions) {
    View* child = window.FirstChild();
    do {
      if (auto* button = dynamic_cast<Button*>(child)) captions.push_back(button->Title());
      if (auto* label = dynamic_cast<Label*>(child)) captions.push_back(label->Text());
      child = child->Next();
    } while (child != window.FirstChild());
    ExpectUniqueHotLetters(captions);
  }
  static void ExpectUniqueHotLetters(const std::vector<std::string>& captions) {
    std::set<char> seen;
    for (const std::string& caption : captions) {
      size_t mark = caption.find('~');
      if (mark == std::string::npos || mark + 1 >= caption.size()) continue;
      char letter = static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(caption[mark + 1])));
      EXPECT_TRUE(seen.insert(letter).second) << "the hot letter of " << KamenickyToUtf8(caption) << " again";
    }
  }

  static std::string K(const char* message) { return Utf8ToKamenicky(_(message)); }
};

// Czech captions are checked for the same hot letters as they are
// specified; the erase menu has two items on "s" there (Od ~s~tředu and
// Ne~s~mazávat), which the English texts do not repeat.
TEST_P(Screens, TheEffectMenusFitAndTheirHotLettersDiffer) {
  for (int kind : {DrawKind, EraseKind}) {
    SCOPED_TRACE(kind == DrawKind ? "draw" : "erase");
    EffectMenu menu(kind);
    ExpectDialogInPlace(menu);
    std::vector<std::string> items;
    for (uint16_t n = 1; n <= (kind == DrawKind ? 12 : 13); ++n) items.push_back(EffectMenuItem(n, kind));
    if (English() || kind == DrawKind) ExpectUniqueHotLetters(menu, items);
    menu.Done(false);
  }
}

TEST_P(Screens, TheTimeDialogFitsInEachModeAndItsHotLettersDiffer) {
  for (uint8_t time : {0, 42, 250, 255}) {
    SCOPED_TRACE(static_cast<int>(time));
    Slide().time = time;
    TimeDialog dialog;
    ExpectDialogInPlace(dialog);
    ExpectUniqueHotLetters(dialog, {K("~B~ez čekání"), K("~N~astavit"), K("N~e~konečný")});
    dialog.Done(false);
  }
}

TEST_P(Screens, TheHelpWindowFitsAndShowsTheTopicsOfItsLanguage) {
  HelpWindow window(1, 0);
  ExpectDialogInPlace(window);
  // The contents topic's heading, from the help files of the language.
  EXPECT_NE(Letters(glyphs).find(English() ? "Helpcontents" : "Obsahnápovědy"), std::string::npos) << Letters(glyphs);
  EXPECT_EQ(HelpFolder(), ProgramDirectory + (English() ? "en\\" : ""));
  window.Done(false);
}

// The texts that reach a message box, as the programs put them together:
// every line fits the box.
TEST_P(Screens, MessageBoxesFit) {
  ScratchFolder drive;
  std::vector<std::string> texts = {
      K("Na další snímek nestačí paměť."),
      K("Obnovené změny nelze načíst."),
      SavePresentation("C:\\NO\\SUCH\\FOLDER\\SHOW.MRQ"),
      K("Prezentaci nelze načíst:\r") + "C:\\SHOWS\\SHOW.MRQ\r" +
          K("soubor nelze otevřít, nebo jeho délka\rnení násobkem 89 bajtů (délky snímku)") + "\r" +
          K("Editor začíná s prázdnou prezentací;\rsoubor zůstal, jak byl."),
      K("Prezentaci nelze načíst:\r") + "C:\\SHOWS\\SHOW.MRQ" +
          K("\rnení soubor (složka, zařízení nebo neznámá jednotka)."),
      K("Složku nelze přečíst:\r") + "C:\\PICTURES\\",
      Utf8ToKamenicky(WithNumbers(_("Název souboru je delší než %d znaků,\rsnímek ho nepojme."),
                                  {static_cast<long>(sizeof(SlideRecord::name))})),
      Utf8ToKamenicky(WithNumbers(_("Cesta ke složce je delší než %d znaků,\rsnímek ji nepojme."),
                                  {static_cast<long>(sizeof(SlideRecord::directory))})),
      Utf8ToKamenicky(WithNumbers(_("Cesta ke složce prezentace je delší než %d znaků,\rsnímek ji nepojme."),
                                  {static_cast<long>(sizeof(SlideRecord::directory))})),
      K("Nejsou zkopírované žádné snímky:\rCtrl+C nebo Ctrl+X je vybere."),
      K("Na vložené snímky nestačí paměť."),
      K("Fotografii nelze připravit:\r") + "PHOTOGRAPH.JPEG",
      K("Připravený obrázek nelze zapsat do složky\r") + "C:\\SHOWS\\PICTURES\\\r" + "Permission denied",
      K("Soubory s nápovědou nenalezeny !!"),
      K("Pro nápovědu není dost paměti !!"),
      K("Soubory s nápovědou jsou poškozeny !!"),
      K("Prezentace je otevřena jen pro čtení:\rupravuje ji jiný editor.\rZměny nelze uložit."),
  };
  // Each step of a save with the last line it is reported with.
  const std::pair<const char*, const char*> steps[] = {
      {"nový soubor nelze vytvořit", "Původní soubor zůstal beze změny."},
      {"zápis nového souboru", "Původní soubor zůstal beze změny."},
      {"nahrazení původního souboru", "Původní soubor zůstal beze změny."},
      {"přepsání souboru na místě", "Soubor je přepsán jen zčásti; uložte znovu (F2)."},
  };
  for (const auto& [step, outcome] : steps) {
    for (const char* reason : {"složka neexistuje", "přístup odepřen (složka jen pro čtení nebo chybí práva)",
                               "příliš mnoho otevřených souborů", "zápis selhal (plný disk?)"}) {
      texts.push_back(Utf8ToKamenicky(std::string(_("Prezentaci nelze uložit:\r")) + _(step) + ": " + _(reason) +
                                      ".\r" + _(outcome)));
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(KamenickyToUtf8(text));
    glyphs.clear();
    Script("0.1 key Enter\n");
    MessageBox(text);
    EXPECT_EQ(Clipped(), "");
  }
}

// The editor's questions, each as AskQuestion shows it, and every one of
// their buttons in a button as wide as the question's (110 pixels).
TEST_P(Screens, TheEditorsQuestionsFit) {
  struct Question {
    const char* title;
    std::string text;
    std::vector<const char*> buttons;
  };
  const std::string path = "C:\\SHOWS\\PREZENTA.MRQ";
  const Question questions[] = {
      {"Uložení", path + "\r" + K("Soubor nebyl načten.\rPřepsat ho touto prezentací?"), {"~P~řepsat", "~Z~pět"}},
      {"Uložení",
       path + "\r" + K("Soubor mezitím změnil jiný program.\rPřepsat ho touto prezentací?"),
       {"~P~řepsat", "~Z~pět"}},
      {"Uložení", path + "\r" + K("Soubor je jen pro čtení.\rPřesto ho přepsat?"), {"~P~řepsat", "~Z~pět"}},
      {"Konec", K("Prezentace má neuložené změny.\rUložit je před koncem?"), {"~U~ložit", "~N~eukládat", "~Z~pět"}},
      {"Konec",
       K("Prezentace je otevřena jen pro čtení;\rzměny nelze uložit.\rSkončit bez nich?"),
       {"~S~končit", "~Z~pět"}},
      {"Prezentace je otevřena",
       path + K("\rprávě upravuje jiný editor.\rOtevřít ji jen pro čtení?"),
       {"~J~en číst", "~K~onec"}},
      {"Obnovení",
       K("Při zavření okna zůstaly neuložené změny\rv souboru ") + "C:\\SHOWS\\PREZENTA.MRQ.REC" +
           K(".\rObnovit je? (Uloží se až klávesou F2.)"),
       {"~O~bnovit", "~Z~ahodit", "~N~echat"}},
  };
  for (const Question& q : questions) {
    SCOPED_TRACE(q.title);
    std::vector<std::string> buttons;
    for (const char* b : q.buttons) buttons.push_back(K(b));
    glyphs.clear();
    Script("0.1 key Esc\n");
    EXPECT_EQ(AskQuestion(K(q.title), q.text, buttons, 0), CommandCancel);
    EXPECT_EQ(Clipped(), "");
    ExpectUniqueHotLetters(buttons);
    for (const std::string& title : buttons) {
      Window holder(Rect{100, 100, 300, 200});
      holder.Insert(new Button({.command = CommandOk,
                                .alternativeCommand = 0,
                                .helpContext = 0,
                                .bounds = Rect{10, 10, 120, 38},
                                .options = OptionTitle,
                                .title = title}));
      ExpectChildrenInPlace(holder, 0, 0);
    }
  }
}

// The editor's main screen: the toolbar's buttons (as wide as the bar left
// of the slide list), the bottom line's keys from its right end with the
// picture facts left of them, and the slide list's column titles, effect
// names and times in their columns.
TEST_P(Screens, TheEditorsToolbarBottomLineAndColumnsFit) {
  {
    Window toolbar(Rect{0, 21, static_cast<int16_t>(ListLeft + 1), static_cast<int16_t>(Graphics.largestY - 21)});
    std::vector<std::string> titles;
    int16_t y = 8;
    for (const char* title : {"~V~ložit", "~S~mazat", "~U~ložit", "~P~řehrát", "~E~fekt", "~N~ápověda", "~K~onec"}) {
      titles.push_back(K(title));
      toolbar.Insert(new Button({.command = CommandOk,
                                 .alternativeCommand = 0,
                                 .helpContext = 0,
                                 .bounds = Rect{5, y, static_cast<int16_t>(ListLeft + 1 - 5), static_cast<int16_t>(y + 28)},
                                 .options = OptionTitle | OptionNoFocusMark,
                                 .title = titles.back()}));
      y = static_cast<int16_t>(y + 36);
    }
    ExpectChildrenInPlace(toolbar, 0, 0);
    ExpectUniqueHotLetters(titles);
  }
  // The keys take what they need from the right; the facts field left of
  // them holds the longest facts and every reason a picture does not show.
  SelectFont(DialogFont);
  int16_t keysX1 = Graphics.largestX;
  for (const char* item : {"F1 ~N~ápověda", "F2 ~U~ložit", "F5 ~P~řehrát", "F6 ~E~fekt", "Esc ~K~onec"}) {
    std::string plain = K(item);
    plain.erase(std::remove(plain.begin(), plain.end(), '~'), plain.end());
    keysX1 = static_cast<int16_t>(keysX1 - TextWidth(plain) - 13);
  }
  const int fieldWidth = keysX1 - 4 - 2 - 8;
  for (const std::string& facts :
       {"TIFF, " + WithNumbers(_("%d x %d bodů"), {32767, 32767}) + ", " + _("16,7 milionu barev"),
        "PCX, " + WithNumbers(_("%d x %d bodů"), {640, 480}) + ", " + WithNumbers(_("%d barvy"), {4}),
        "GIF, " + WithNumbers(_("%d x %d bodů"), {640, 480}) + ", " + WithNumbers(_("%d barev"), {256})}) {
    EXPECT_LE(TextWidth(Utf8ToKamenicky(facts)), fieldWidth) << facts;
  }
  for (const char* reason : {"soubor nelze otevřít", "vadná nebo nepodporovaná struktura",
                             "soubor je zkrácený nebo poškozený", "nedostatek paměti", "není to PCX, GIF, TIFF ani BMP",
                             "obrázek nelze načíst"}) {
    EXPECT_LE(TextWidth(K("nezobrazí se: ") + K(reason)), fieldWidth) << _(reason);
  }

  // Each column's title is the next of the titles the view draws in order.
  glyphs.clear();
  TheSlideListView->Draw();
  size_t at = 0;
  for (int column = 0; column < 6 && at < glyphs.size(); ++column) {
    const char* titles[6] = {"č.", "obrázek", "zn.", "vykreslení", "čas", "smazání"};
    size_t count = GlyphCount(K(titles[column]));
    std::vector<Glyph> title(glyphs.begin() + static_cast<std::ptrdiff_t>(at),
                             glyphs.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, glyphs.size())));
    EXPECT_EQ(Overflow(title, ColumnSpans[column].x1, ColumnSpans[column].x2, "its column"), "");
    at += count;
  }
  for (int kind : {DrawKind, EraseKind}) {
    const TableColumn& span = ColumnSpans[kind == DrawKind ? DrawEffectColumn : EraseEffectColumn];
    for (uint16_t n = 1; n <= 13; ++n) {
      const std::string name = EffectName(n, kind);
      EXPECT_LE(span.textX + TextWidth(name), span.x2) << KamenickyToUtf8(name);
    }
  }
  for (uint8_t time : {1, 59, 60, 125, 250, 255}) {
    const TableColumn& span = ColumnSpans[TimeColumn];
    EXPECT_LE(span.textX + TextWidth(TimeText(time)), span.x2) << static_cast<int>(time);
  }
}

// A BMP of one white pixel, 24 bits deep.
std::string OnePixelBmp() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
                                 255, 255, 255, 0};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The picture chooser on a folder with a subfolder, a picture it shows and
// a file it refuses: its texts stay in the dialog, and the facts of each
// entry in the panel under the preview, which ends at column 500 of the
// dialog, left of the buttons at 508. Every text it can give there fits as well.
TEST_P(Screens, ThePictureChooserFits) {
  std::filesystem::create_directories(scratch.File("pics/old"));
  WriteHostFile(scratch.File("pics/A.BMP"), OnePixelBmp());
  WriteHostFile(scratch.File("pics/BAD.PCX"), "not a picture at all");
  StartPictureStore(100000);  // the facts come from a load, as in the editor
  const int16_t panelX1 = static_cast<int16_t>(302 + ArrowWidth + 14), panelX2 = 500, buttonsX1 = 508;
  const int16_t factsY1 = static_cast<int16_t>(52 + PreviewHeight() + 3 + 8);
  const int16_t factsY2 = static_cast<int16_t>(52 + 4 + 14 * (Graphics.textHeight + 2));
  // "..", old, A.BMP, BAD.PCX.
  for (int downs = 0; downs < 4; ++downs) {
    SCOPED_TRACE(downs);
    std::string script;
    for (int i = 0; i < downs; ++i) script += "0." + std::to_string(i + 1) + " key Down\n";
    const bool refused = downs == 3;
    if (refused) script += "0.7 snapshot " + Shot("chooser") + "\n";
    Script(script + "0.8 key Esc\n");
    glyphs.clear();
    SlideRecord record{};
    EXPECT_FALSE(ChoosePicture("C:\\pics\\", "C:\\pics\\", record));
    EXPECT_EQ(Clipped(), "");
    for (const Glyph& g : glyphs) {
      const int16_t x = static_cast<int16_t>(g.x1 - g.viewport.x1), y = static_cast<int16_t>(g.y - g.viewport.y1);
      if (x < panelX1 || x >= buttonsX1 || y < factsY1 || y >= factsY2) continue;
      EXPECT_LE(g.x2 - g.viewport.x1, panelX2) << "'" << KamenickyToUtf8(std::string(1, static_cast<char>(g.c)))
                                                << "' of the facts at row " << y;
    }
    if (refused && English()) ExpectGolden("chooser");
  }
  DisposePictureStore();
  SelectFont(DialogFont);
  std::vector<std::string> texts = {
      _("Formát: ") + std::string("TIFF"),
      WithNumbers(_("%d x %d bodů"), {32767, 32767}),
      WithNumbers(_("Hloubka: %d bitů"), {24}),
      WithNumbers(_("Výběr ho připraví jako\rBMP %d x %d, 16 barev."), {640, 480}),
  };
  for (const char* text : {"soubor nelze otevřít", "poškozená nebo\rnepodporovaná struktura",
                           "soubor je zkrácený\rnebo poškozený", "nedostatek paměti",
                           "není to obrázek\rPCX, GIF, TIFF ani BMP", "obrázek nelze načíst", "Nadřazená složka",
                           "Ve složce nejsou\ržádné obrázky.", "\rPřehrávač obrázek\rzobrazí.", "\rNelze zobrazit:\r",
                           "\rNelze připravit:\rsoubor je poškozený\rnebo ho nelze přečíst"}) {
    texts.push_back(_(text));
  }
  for (const std::string& utf8 : texts) {
    const std::string text = Utf8ToKamenicky(utf8);
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = std::min(text.find('\r', start), text.size());
      const std::string line = text.substr(start, end - start);
      EXPECT_LE(panelX1 + TextWidth(line), panelX2) << KamenickyToUtf8(line);
      start = end + 1;
    }
  }
}

// A button keeps ButtonTitleLength bytes of its title, the hot letter's
// marks counted: no title of a button is cut short.
TEST_P(Screens, ButtonTitlesAreNotCutShort) {
  for (const char* title : {"Zpět", "Obsah", "Použití", "~V~ložit", "~S~mazat", "~U~ložit", "~P~řehrát", "~E~fekt", "~N~ápověda",
                            "~K~onec", "~P~řepsat", "~Z~pět", "~N~eukládat", "~O~bnovit", "~Z~ahodit", "~N~echat"}) {
    EXPECT_LE(K(title).size(), ButtonTitleLength) << _(title);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Screens, ::testing::Values(Language::Czech, Language::English),
                         [](const ::testing::TestParamInfo<Language>& language) {
                           return language.param == Language::English ? "English" : "Czech";
                         });

// A message box of the editor in English, as a failed save shows it.
class EnglishMessageBox : public SlideDialogTest {
 protected:
  void SetUp() override {
    SlideDialogTest::SetUp();
    ASSERT_TRUE(UseMessageCatalogue(Catalogue)) << Catalogue;
  }
  void TearDown() override {
    UseCzechMessages();
    SlideDialogTest::TearDown();
  }
};

TEST_F(EnglishMessageBox, AFailedSave) {
  const std::string text = SavePresentation("C:\\NO\\SUCH\\FOLDER\\SHOW.MRQ");
  EXPECT_EQ(KamenickyToUtf8(text),
            "The presentation cannot be saved:\rthe new file cannot be made: the folder does not exist.\r"
            "The original file is unchanged.");
  Script("0.1 snapshot " + Shot("message_box") + "\n0.2 key Enter\n");
  MessageBox(text);
  ExpectGolden("message_box");
}

}  // namespace
