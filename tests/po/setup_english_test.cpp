// setup in English: the question and its answers in English, the answers
// taken by their English first letters; the files it writes as in Czech.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/messages.h"
#include "platform/dos/text_screen.h"
#include "setup/setup_program.h"
#include "tests/test_support.h"

namespace {

// Runs setup inside the test on prepared keys, with the English catalogue loaded, and checks both
// the text it prints and the answer left in vga2.cfg. Capture only appends to this string, so each
// case empties it before starting its text screen.
std::string screen;
void Capture(std::string_view bytes) { screen += bytes; }

class SetupInEnglish : public testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives['C'] = folder.path();
    MutableMachine().clock = ClockKind::Virtual;
    StartClock();
    StartDosFiles();
    StartSpeaker();
    std::filesystem::create_directories(Folder());
    ASSERT_TRUE(UseMessageCatalogue(std::string(MRQ_BIN_DIR) + "/locale/en/LC_MESSAGES/mrq.mo"));
  }
  // The catalogue is not part of the fixture: left in force, it would turn later tests in the same
  // process English.
  void TearDown() override { UseCzechMessages(); }

  std::string Folder() const { return folder.File("hry/kbx/moth/setup"); }

  ScratchFolder folder;
};

TEST_F(SetupInEnglish, AsksInEnglishAndTakesYAndN) {
  const struct {
    // In "an" the Czech yes letter must be passed over and n decide, giving "ne"; x in "xN" is
    // skipped likewise.
    const char* keys;
    const char* answer;  // what vga2.cfg holds, as in Czech
  } cases[] = {{"y", "ano\r\n"}, {"Y", "ano\r\n"}, {"an", "ne\r\n"}, {"AN", "ne\r\n"}, {"xN", "ne\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteHostFile(Folder() + "/vyber.cfg", " 2 \r\n");
    screen.clear();
    StartTextScreenForTest(true, Capture, c.keys);
    ASSERT_EQ(RunSetup(), 0);
    EXPECT_EQ(ReadHostFile(Folder() + "/vga2.cfg"), c.answer);
    EXPECT_NE(screen.find(" Do you want to play the game in VGA graphics ?"), std::string::npos) << screen;
    EXPECT_NE(screen.find("YES"), std::string::npos);
    EXPECT_NE(screen.find("NO"), std::string::npos);
    // Here npos is the wanted result: no Czech question beside the English one.
    EXPECT_EQ(screen.find("Chces"), std::string::npos);
  }
}

}  // namespace
