/*
 * Checks the scripts that drive a run with timed keys, mouse actions and snapshots. The first
 * tests give text straight to ParseScript and look at the events, or at the line number and reason
 * of a failure. The LoadedScript tests go through a file instead: they put its path in the machine
 * configuration, call StartScript, then take events by passing in a time in milliseconds. Input
 * events and snapshots are taken by separate calls, each with its own place in the script. The
 * path and the loaded script are shared by the whole process, so the fixture clears both after
 * each test.
 */
#include "platform/dos/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "platform/dos/machine_config.h"
#include "tests/test_support.h"

namespace {

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failure the
// caller therefore still gets a script, perhaps an incomplete one.
Script ParseGood(const std::string& text) {
  Script script;
  int badLine = 0;
  std::string reason;
  EXPECT_TRUE(ParseScript(text, &script, &badLine, &reason)) << "line " << badLine << ": " << reason;
  return script;
}

TEST(Script, EveryKindOfLine) {
  // Besides the actions, the text covers layout: a comment after an event, a blank line, a leading
  // tab, a CRLF ending and trailing spaces. Two events share the time 1.3, which is allowed since
  // times must only not go backwards.
  Script script = ParseGood(
      "# a demo run\n"
      "\n"
      "0.5 key Esc            # comment after an event\n"
      "1 key Alt+F1\n"
      "1.2 key Shift+Tab\n"
      "1.25 key Ctrl+Alt+Del\n"
      "1.3 key A\n"
      "1.3 key Ctrl++\n"
      "2.0 down left 320 240\n"
      "2.1 up right 0 479\n"
      "2.15 down middle 1 2\n"
      "2.2 move 100 100\n"
      "\t2.5   hold Shift\r\n"
      "2.6 release Alt\n"
      "3.000 snapshot out dir/shot 1.png  \n"
      "exit snapshot end.png\n");
  // Of the 16 lines, the comment, the blank one and the exit line give no event, which leaves 13.
  // ASSERT stops here on a wrong count, before e[12] could read past the end.
  ASSERT_EQ(script.events.size(), 13u);
  const auto& e = script.events;
  EXPECT_EQ(e[0].ms, 500u);
  EXPECT_EQ(e[0].action, ScriptAction::Key);
  EXPECT_EQ(e[0].key, (PcKey{0x01, false}));
  EXPECT_EQ(e[0].modifiers, 0);
  EXPECT_EQ(e[1].ms, 1000u);
  EXPECT_EQ(e[1].key, (PcKey{0x3B, false}));
  EXPECT_EQ(e[1].modifiers, ScriptAlt);
  EXPECT_EQ(e[2].ms, 1200u);
  EXPECT_EQ(e[2].key, (PcKey{0x0F, false}));
  EXPECT_EQ(e[2].modifiers, ScriptShift);
  EXPECT_EQ(e[3].ms, 1250u);
  // Del is the one key here with true in the second field; its number alone does not identify it.
  EXPECT_EQ(e[3].key, (PcKey{0x53, true}));
  EXPECT_EQ(e[3].modifiers, ScriptCtrl | ScriptAlt);
  EXPECT_EQ(e[4].key, (PcKey{0x1E, false}));
  EXPECT_EQ(e[4].modifiers, ScriptShift);  // a capital needs Shift
  // In "Ctrl++" the first plus separates and the second is the key. Plus shares a key with the
  // equals sign on a US keyboard, so it becomes key 0x0D with Shift added to the Ctrl that was
  // written.
  EXPECT_EQ(e[5].key, (PcKey{0x0D, false}));
  EXPECT_EQ(e[5].modifiers, ScriptCtrl | ScriptShift);
  EXPECT_EQ(e[6].action, ScriptAction::Down);
  EXPECT_EQ(e[6].button, MouseButton::Left);
  EXPECT_EQ(e[6].x, 320);
  EXPECT_EQ(e[6].y, 240);
  EXPECT_EQ(e[7].action, ScriptAction::Up);
  EXPECT_EQ(e[7].button, MouseButton::Right);
  EXPECT_EQ(e[7].y, 479);
  EXPECT_EQ(e[8].button, MouseButton::Middle);
  EXPECT_EQ(e[9].action, ScriptAction::Move);
  EXPECT_EQ(e[9].ms, 2200u);
  EXPECT_EQ(e[10].action, ScriptAction::Hold);
  // A bare "Shift" or "Alt" means the left one of the two keys.
  EXPECT_EQ(e[10].key, PcKeyLeftShift);
  EXPECT_EQ(e[11].action, ScriptAction::Release);
  EXPECT_EQ(e[11].key, PcKeyLeftAlt);
  EXPECT_EQ(e[12].action, ScriptAction::Snapshot);
  EXPECT_EQ(e[12].ms, 3000u);
  // The file name runs to the end of the line, so the space inside it stays while the two trailing
  // ones are dropped.
  EXPECT_EQ(e[12].path, "out dir/shot 1.png");
  // The exit snapshot has no time, so it is kept apart from the timed events.
  EXPECT_EQ(script.exitSnapshot, "end.png");
  EXPECT_TRUE(ParseGood("").events.empty());
  EXPECT_TRUE(ParseGood("# nothing\n   \n").exitSnapshot.empty());
}

TEST(Script, MalformedLinesAreReportedWithTheirNumber) {
  const struct {
    const char* text;
    int line;
    const char* reason;  // part of the reason
  } cases[] = {
      {"0.5 key Escape\n", 1, "unknown key name 'Escape'"},
      {"# c\n\n0.5 key Alt+\n", 3, "unknown key name"},
      {"0.5 key\n", 1, "missing argument"},
      {"0.5 key a b\n", 1, "too many arguments"},
      {"1.0 key a\n0.5 key b\n", 2, "earlier"},
      {"x key a\n", 1, "bad time"},
      {"-1 key a\n", 1, "bad time"},
      {"1.2345 key a\n", 1, "bad time"},
      {"1. key a\n", 1, "bad time"},
      {"1e3 key a\n", 1, "bad time"},
      {"0.5\n", 1, "missing action"},
      {"0.5 press a\n", 1, "unknown action 'press'"},
      {"2 down left 320\n", 1, "missing argument"},
      {"2 down left x 240\n", 1, "bad number"},
      {"2 down left -1 240\n", 1, "bad number"},
      {"2 up wheel 1 1\n", 1, "unknown button 'wheel'"},
      {"2 move 1\n", 1, "missing argument"},
      {"2 move 1 2 3\n", 1, "too many arguments"},
      {"2 move 1 1y\n", 1, "bad number"},
      {"2 hold Win\n", 1, "unknown modifier 'Win'"},
      {"2 release\n", 1, "missing argument"},
      {"3 snapshot\n", 1, "missing file name"},
      {"3 snapshot   # no name\n", 1, "missing file name"},
      {"exit\n", 1, "exit snapshot"},
      {"exit snapshot\n", 1, "missing file name"},
      {"exit snapshot a.png\nexit snapshot b.png\n", 2, "second"},
  };
  for (const auto& c : cases) {
    Script script;
    // Lines count from 1, so a parser that failed without setting the number would leave 0 and be
    // noticed.
    int badLine = 0;
    std::string reason;
    EXPECT_FALSE(ParseScript(c.text, &script, &badLine, &reason)) << c.text;
    EXPECT_EQ(badLine, c.line) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << " gave: " << reason;
  }
}

class LoadedScript : public testing::Test {
 protected:
  void TearDown() override {
    // The path must be cleared before StartScript, which then loads an empty script in place of
    // the test's own; the other order would load the same file again.
    MutableMachine().scriptPath.clear();
    StartScript();
  }
  ScratchFolder scratch;
};

TEST_F(LoadedScript, EventsAndSnapshotsComeDueInOrder) {
  // Inputs are due at 500, 700 and 1000 ms, snapshots at 500 and 1000, so both kinds share two of
  // their times.
  WriteHostFile(scratch.File("run.txt"),
                "0.5 key Esc\n0.5 snapshot a.png\n0.7 move 1 2\n1.0 snapshot /tmp/b.png\n1.0 key Enter\n"
                "exit snapshot end.png\n");
  MutableMachine().scriptPath = scratch.File("run.txt");
  StartScript();
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ScriptEvent event;
  // One millisecond before the first event, neither kind may come out.
  EXPECT_FALSE(TakeDueInputEvent(499, &event));
  EXPECT_FALSE(TakeDueSnapshot(499, &event));
  // At 800 both the key of 500 and the move of 700 are due. Each call hands over one of them,
  // oldest first, and the third call finds nothing because the next input waits for 1000.
  ASSERT_TRUE(TakeDueInputEvent(800, &event));
  EXPECT_EQ(event.key, (PcKey{0x01, false}));
  ASSERT_TRUE(TakeDueInputEvent(800, &event));
  EXPECT_EQ(event.action, ScriptAction::Move);
  EXPECT_FALSE(TakeDueInputEvent(800, &event));
  // Taking the inputs did not skip this snapshot, although it stands between them in the file.
  ASSERT_TRUE(TakeDueSnapshot(800, &event));
  EXPECT_EQ(event.path, std::string(cwd) + "/a.png");  // host paths from the start folder
  EXPECT_FALSE(TakeDueSnapshot(999, &event));
  // An event asked for long after its time is still delivered, not dropped.
  ASSERT_TRUE(TakeDueSnapshot(5000, &event));
  EXPECT_EQ(event.path, "/tmp/b.png");
  ASSERT_TRUE(TakeDueInputEvent(5000, &event));
  EXPECT_EQ(event.key, (PcKey{0x1C, false}));
  EXPECT_FALSE(TakeDueInputEvent(99999, &event));
  EXPECT_FALSE(TakeDueSnapshot(99999, &event));
  EXPECT_EQ(ExitSnapshotPath(), std::string(cwd) + "/end.png");
}

TEST_F(LoadedScript, NoScriptGivesNoEvents) {
  MutableMachine().scriptPath.clear();
  StartScript();
  ScriptEvent event;
  // At the largest possible time any event left over from an earlier script would be due.
  EXPECT_FALSE(TakeDueInputEvent(UINT64_MAX, &event));
  EXPECT_FALSE(TakeDueSnapshot(UINT64_MAX, &event));
  EXPECT_EQ(ExitSnapshotPath(), "");
}

TEST_F(LoadedScript, MalformedOrMissingScriptEndsWithExitCodeTwo) {
  WriteHostFile(scratch.File("bad.txt"), "# fine\n0.5 key Esc\n0.7 key Nokey\n");
  MutableMachine().scriptPath = scratch.File("bad.txt");
  // StartScript ends the process, so it runs in a child; the test itself goes on to the next path.
  EXPECT_EXIT(StartScript(), testing::ExitedWithCode(2), "MRQ_SCRIPT line 3: unknown key name 'Nokey'");
  MutableMachine().scriptPath = scratch.File("missing.txt");
  EXPECT_EXIT(StartScript(), testing::ExitedWithCode(2), "MRQ_SCRIPT: cannot read");
  // A folder can be named but not read as a script, and gets the same message as a missing file.
  MutableMachine().scriptPath = scratch.path();
  EXPECT_EXIT(StartScript(), testing::ExitedWithCode(2), "MRQ_SCRIPT: cannot read");
}

// Only a regular file of bounded size is read: a device that never ends, a
// FIFO nobody writes to and a huge file end the program at once.
TEST_F(LoadedScript, ScriptsThatAreNotBoundedFilesAreRefused) {
  ASSERT_EQ(mkfifo(scratch.File("fifo").c_str(), 0600), 0);
  // One byte over the limit, to pair with the next file, which meets it exactly: the event line is
  // 12 bytes long, so MostScriptBytes - 12 newlines and that line make MostScriptBytes.
  WriteHostFile(scratch.File("huge.txt"), std::string(MostScriptBytes + 1, '\n'));
  WriteHostFile(scratch.File("largest.txt"), std::string(MostScriptBytes - 12, '\n') + "0.5 key Esc\n");
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {"/dev/zero", "cannot read '/dev/zero': not a regular file"},
      {scratch.File("fifo"), "not a regular file"},
      {scratch.File("huge.txt"), "larger than 4194304 bytes"},
  };
  for (const auto& c : cases) {
    MutableMachine().scriptPath = c.path;
    EXPECT_EXIT(StartScript(), testing::ExitedWithCode(2), c.message) << c.path;
  }
  MutableMachine().scriptPath = scratch.File("largest.txt");
  StartScript();
  ScriptEvent event;
  // The event is in the last 12 bytes, so getting it shows that the file was read to its end. It
  // also shows that an event is due at exactly its own time.
  ASSERT_TRUE(TakeDueInputEvent(500, &event));
  EXPECT_EQ(event.key, (PcKey{0x01, false}));
}

}  // namespace
