// The event stream of the real program, driven by scripts on the virtual
// clock: scripted keys and mouse actions through the emulated BIOS keyboard
// and mouse driver to GetEvent.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// Output lines of input_events, runs of equal lines folded into "LINE xN".
std::vector<std::string> Fold(const std::string& out) {
  // lines and counts run in parallel: counts[i] is the length of the run that lines[i] stands for.
  std::vector<std::string> lines;
  std::vector<int> counts;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    if (!lines.empty() && lines.back() == line) {
      ++counts.back();
    } else {
      lines.push_back(line);
      counts.push_back(1);
    }
  }
  // Runs of three or more are all written x3, so the expectations do not depend on how many polls
  // a held button gets: 40 equal lines read the same as 3. A run of two is still told apart as x2.
  for (size_t i = 0; i < lines.size(); ++i)
    if (counts[i] > 1) lines[i] += " x" + std::to_string(counts[i] > 3 ? 3 : counts[i]);
  return lines;
}

// The script goes to the program through a file named in MRQ_SCRIPT, while args are its settings,
// the keyboard setting first.
ProgramRun RunScript(const std::string& script, const std::vector<std::string>& args = {}) {
  ScratchFolder folder;
  WriteHostFile(folder.File("events.script"), script);
  return RunProgram("input_events", args, {{"MRQ_CLOCK", "virtual"}, {"MRQ_SCRIPT", folder.File("events.script")}});
}

TEST(InputEventsProgram, ScriptedKeysAndMouse) {
  ProgramRun run = RunScript(
      "0.1 key Enter\n"
      "0.2 key F1\n"
      "0.3 key Shift+F1\n"
      "0.4 key Alt+F1\n"
      "0.5 key Alt+a\n"
      "0.6 key Ctrl+a\n"
      "0.7 key KP7\n"
      "0.8 key Alt+b\n"
      "0.9 key Shift+Down\n"
      "1.0 hold Shift\n"
      "1.1 release Shift\n"
      "1.2 hold Ctrl\n"
      "1.3 hold Shift\n"
      "1.4 release Shift\n"
      "1.5 release Ctrl\n"
      "1.6 down left 320 240\n"
      "1.65 move 330 250\n"
      "1.7 up left 330 250\n"
      "1.8 key Shift+Tab\n"
      "1.9 key A\n"
      "1.95 hold Ctrl\n"
      "2.0 down right 10 20\n"
      "2.1 up right 10 20\n"
      "2.2 release Ctrl\n"
      "2.3 key Esc\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // key 1302 is the tap of Shift alone, and key 1300 the Ctrl tap with Shift pressed and released
  // inside it. The move at 1.65 starts a second run because the position is part of the line. The
  // right button under Ctrl comes as 6 and 9, the middle one, and the click cancels the tap, so
  // releasing Ctrl at 2.2 adds no line.
  const std::vector<std::string> expected = {
      "ready",    "key 13",   "key 315",  "key 340",  "key -360",  "key -286",
      "key -1",   "key 55",   "key -48",  "key -1080", "key 1302", "key 1300",
      "mouse 4 320 240 x3",   "mouse 4 330 250 x3",   "mouse 7 330 250",
      "key 271",  "key 65",   "mouse 6 10 20 x3",     "mouse 9 10 20",        "key 27",
  };
  EXPECT_EQ(Fold(run.out), expected) << run.out;
}

TEST(InputEventsProgram, CzechLayoutWithDeadKeys) {
  // KeyboardSetting 2 is layout 3.
  ProgramRun run = RunScript(
      "0.1 key y\n0.2 key 2\n0.3 key =\n0.4 key e\n0.5 key +\n0.6 key u\n0.7 key Esc\n", {"2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Seven keys give five codes: = joins the e to give 130 and + joins the u to give 150, with no
  // line of their own.
  EXPECT_EQ(Fold(run.out), (std::vector<std::string>{"ready", "key 122", "key 136", "key 130", "key 150",
                                                      "key 27"}))
      << run.out;
}

TEST(InputEventsProgram, DoubleClickAndSwappedButtons) {
  // DoubleClickTime 50 hundredths, buttons swapped.
  ProgramRun run = RunScript(
      "0.1 down left 100 100\n0.15 up left 100 100\n0.2 down left 102 101\n0.25 up left 102 101\n"
      "0.3 key Esc\n",
      {"5", "50", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The swapped left button reports 5 and 8 where the first test has 4 and 7. The second press
  // comes 0.1 after the first, within the 50 hundredths, so it starts with a 2 before the held
  // downs.
  EXPECT_EQ(Fold(run.out),
            (std::vector<std::string>{"ready", "mouse 5 100 100 x3", "mouse 8 100 100", "mouse 2 102 101",
                                      "mouse 5 102 101 x3", "mouse 8 102 101", "key 27"}))
      << run.out;
}

TEST(InputEventsProgram, NoMouseDriver) {
  ScratchFolder folder;
  WriteHostFile(folder.File("events.script"), "0.1 down left 5 5\n0.2 up left 5 5\n0.3 key x\n0.4 key Esc\n");
  // Called directly, as RunScript has no way to pass MRQ_MOUSE. The scripted clicks then leave no
  // line and the keys arrive as usual.
  ProgramRun run = RunProgram("input_events", {},
                              {{"MRQ_CLOCK", "virtual"}, {"MRQ_MOUSE", "absent"},
                               {"MRQ_SCRIPT", folder.File("events.script")}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Fold(run.out), (std::vector<std::string>{"ready", "key 120", "key 27"})) << run.out;
}

}  // namespace
