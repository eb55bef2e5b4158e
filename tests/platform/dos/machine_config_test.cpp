/*
 * Checks how a set of MRQ_ variables becomes a MachineConfig, or else a one-line message that
 * names the variable and what it accepts. Most cases hand a map straight to the parser, so they
 * depend neither on the real environment nor on each other. Two death tests set real variables and
 * call LoadMachineConfig in a child process, because it fills state that Machine() shares and ends
 * the process on a bad value. The last test starts the built programs themselves and reads their
 * error output, which ties parsing and the warning about unknown variables to what a user sees.
 */
#include "platform/dos/machine_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/test_support.h"

namespace {

// Taking the map by const reference lets a test write its variables as a braced list in the call.
bool Parse(const std::map<std::string, std::string>& variables, MachineConfig* config, std::string* error) {
  return ParseMachineConfig(variables, config, error);
}

TEST(MachineConfig, DefaultsWhenNothingIsSet) {
  MachineConfig config;
  std::string error;
  // HOME stands for the ordinary variables of a real environment: it must neither fail the parse
  // nor change a default.
  ASSERT_TRUE(Parse({{"HOME", "/root"}}, &config, &error));
  EXPECT_EQ(config.video, VideoOutput::Window);
  // The default video is Window too, so this flag is what tells a chosen window from one nobody
  // asked for.
  EXPECT_FALSE(config.videoExplicit);
  EXPECT_EQ(config.adapter, EmulatedAdapter::Vga);
  EXPECT_EQ(config.memoryBytes, 500000u);
  EXPECT_EQ(config.clock, ClockKind::Real);
  EXPECT_EQ(config.virtualStart, "1994-05-15T10:00:00");
  EXPECT_EQ(config.scriptPath, "");
  EXPECT_EQ(config.recordFolder, "");
  // Comparing the whole map also fails on an extra drive, which a look at C alone would miss.
  EXPECT_EQ(config.drives, (std::map<char, std::string>{{'C', "/"}}));
  EXPECT_TRUE(config.mousePresent);
  EXPECT_EQ(config.scale, 2);
  EXPECT_FALSE(config.fullscreen);
  EXPECT_EQ(config.videoRate, 307200u);
}

struct GoodValue {
  const char* name;
  const char* value;
  // Each lambda has a type of its own; std::function gives them one type, so that they fit in one
  // array.
  std::function<bool(const MachineConfig&)> holds;
};

TEST(MachineConfig, AcceptsEveryDocumentedValue) {
  // An empty MRQ_VIDEO counts as not set, so videoExplicit stays false. A plain "virtual" keeps
  // the default start time, while "virtual@" with a date replaces it; 2000-02-29 is a real day
  // because 2000 divides by 400. 4294967295 is the largest 32-bit value and must come through
  // unchanged. An unknown MRQ_ name is no parse error.
  const GoodValue cases[] = {
      {"MRQ_VIDEO", "window", [](auto& c) { return c.video == VideoOutput::Window && c.videoExplicit; }},
      {"MRQ_VIDEO", "headless", [](auto& c) { return c.video == VideoOutput::Headless && c.videoExplicit; }},
      {"MRQ_VIDEO", "", [](auto& c) { return !c.videoExplicit; }},
      {"MRQ_ADAPTER", "ega", [](auto& c) { return c.adapter == EmulatedAdapter::Ega; }},
      {"MRQ_ADAPTER", "cga", [](auto& c) { return c.adapter == EmulatedAdapter::Cga; }},
      {"MRQ_ADAPTER", "none", [](auto& c) { return c.adapter == EmulatedAdapter::None; }},
      {"MRQ_ADAPTER", "vga", [](auto& c) { return c.adapter == EmulatedAdapter::Vga; }},
      {"MRQ_MEMORY", "350000", [](auto& c) { return c.memoryBytes == 350000; }},
      {"MRQ_MEMORY", "0", [](auto& c) { return c.memoryBytes == 0; }},
      {"MRQ_CLOCK", "virtual", [](auto& c) { return c.clock == ClockKind::Virtual && c.virtualStart == "1994-05-15T10:00:00"; }},
      {"MRQ_CLOCK", "real", [](auto& c) { return c.clock == ClockKind::Real; }},
      {"MRQ_CLOCK", "virtual@2000-02-29T23:59:59",
       [](auto& c) { return c.clock == ClockKind::Virtual && c.virtualStart == "2000-02-29T23:59:59"; }},
      {"MRQ_SCRIPT", "run.txt", [](auto& c) { return c.scriptPath == "run.txt"; }},
      {"MRQ_MOUSE", "absent", [](auto& c) { return !c.mousePresent; }},
      {"MRQ_MOUSE", "present", [](auto& c) { return c.mousePresent; }},
      {"MRQ_SCALE", "1", [](auto& c) { return c.scale == 1; }},
      {"MRQ_SCALE", "8", [](auto& c) { return c.scale == 8; }},
      {"MRQ_FULLSCREEN", "1", [](auto& c) { return c.fullscreen; }},
      {"MRQ_FULLSCREEN", "0", [](auto& c) { return !c.fullscreen; }},
      {"MRQ_VIDEO_RATE", "0", [](auto& c) { return c.videoRate == 0; }},
      {"MRQ_VIDEO_RATE", "4294967295", [](auto& c) { return c.videoRate == 4294967295u; }},
      {"MRQ_QUIET", "1", [](auto& c) { return c.quiet; }},
      {"MRQ_QUIET", "0", [](auto& c) { return !c.quiet; }},
      {"MRQ_UNKNOWN", "whatever", [](auto& c) { return c.adapter == EmulatedAdapter::Vga; }},
  };
  for (const GoodValue& good : cases) {
    // A new config for each row keeps a value set by one row from satisfying the check of the
    // next.
    MachineConfig config;
    std::string error;
    EXPECT_TRUE(Parse({{good.name, good.value}}, &config, &error)) << good.name << "=" << good.value << ": " << error;
    EXPECT_TRUE(good.holds(config)) << good.name << "=" << good.value;
  }
}

TEST(MachineConfig, RejectsBadValuesNamingVariableAndAcceptedValues) {
  // Numbers are refused on both sides of their range: 67108865 is 64 * 1048576 + 1, twenty nines
  // do not fit in 64 bits, and 4294967296 is one more than the largest video rate accepted above.
  // Dates are checked against the calendar, so 29 February fails in 1994, no leap year. 28
  // February 1900 is a real day and fails for its year, hence the different text expected.
  // "Window" shows that case matters.
  const struct {
    const char* name;
    const char* value;
    const char* accepted;  // part of the message
  } cases[] = {
      {"MRQ_VIDEO", "Window", "window, headless"},
      {"MRQ_ADAPTER", "svga", "vga, ega, cga, none"},
      {"MRQ_MEMORY", "-1", "bytes"},
      {"MRQ_MEMORY", "500k", "bytes"},
      {"MRQ_MEMORY", "67108865", "bytes"},
      {"MRQ_MEMORY", "99999999999999999999", "bytes"},
      {"MRQ_CLOCK", "fake", "virtual@YYYY-MM-DDTHH:MM:SS"},
      {"MRQ_CLOCK", "virtual@", "virtual@YYYY"},
      {"MRQ_CLOCK", "virtual@1994-05-15 10:00:00", "virtual@YYYY"},
      {"MRQ_CLOCK", "virtual@1994-02-29T10:00:00", "virtual@YYYY"},
      {"MRQ_CLOCK", "virtual@1900-02-28T10:00:00", "1980"},
      {"MRQ_CLOCK", "virtual@1994-13-01T10:00:00", "virtual@YYYY"},
      {"MRQ_CLOCK", "virtual@1994-05-15T24:00:00", "virtual@YYYY"},
      {"MRQ_CLOCK", "virtual@1994-05-15T10:60:00", "virtual@YYYY"},
      {"MRQ_RECORD", "/no/such/folder", "an existing folder"},
      {"MRQ_DRIVE_D", "/no/such/folder", "an existing folder"},
      {"MRQ_DRIVE_1", "/", "MRQ_DRIVE_A to MRQ_DRIVE_Z"},
      {"MRQ_DRIVE_CD", "/", "MRQ_DRIVE_A to MRQ_DRIVE_Z"},
      {"MRQ_MOUSE", "yes", "present, absent"},
      {"MRQ_SCALE", "0", "1 to 8"},
      {"MRQ_SCALE", "2.5", "1 to 8"},
      {"MRQ_FULLSCREEN", "yes", "0, 1"},
      {"MRQ_QUIET", "yes", "0, 1"},
      {"MRQ_VIDEO_RATE", "4294967296", "unlimited"},
      {"MRQ_VIDEO_RATE", "fast", "unlimited"},
  };
  for (const auto& bad : cases) {
    MachineConfig config;
    std::string error;
    EXPECT_FALSE(Parse({{bad.name, bad.value}}, &config, &error)) << bad.name << "=" << bad.value;
    // The colon pins the whole name: "MRQ_VIDEO:" is not found in a message about MRQ_VIDEO_RATE.
    EXPECT_NE(error.find(std::string(bad.name) + ":"), std::string::npos) << error;
    EXPECT_NE(error.find(bad.accepted), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(MachineConfig, DriveFoldersBecomeAbsolute) {
  ScratchFolder scratch;
  std::string error;
  MachineConfig config;
  // The trailing "/" and "/." are two spellings of the same folder, and both must end up as the
  // one resolved path.
  ASSERT_TRUE(Parse({{"MRQ_DRIVE_D", scratch.path() + "/"}, {"MRQ_DRIVE_C", scratch.path() + "/."},
                     {"MRQ_RECORD", scratch.path()}},
                    &config, &error))
      << error;
  // realpath may write up to PATH_MAX bytes, 4096 on Linux, so the buffer must not be smaller.
  char resolved[4096];
  // Symbolic links are resolved as well, so the comparison holds even where the scratch folder is
  // reached through a link.
  ASSERT_NE(realpath(scratch.path().c_str(), resolved), nullptr);
  // Indexing a map adds an empty string for a drive that is not there, so a missing drive shows up
  // as a mismatch and not as a crash.
  EXPECT_EQ(config.drives['D'], resolved);
  EXPECT_EQ(config.drives['C'], resolved);
  EXPECT_EQ(config.recordFolder, resolved);
}

TEST(MachineConfigDeathTest, BadEnvironmentEndsWithExitCodeTwo) {
  // The block runs in a child process, so the changed variable does not reach later tests. If
  // LoadMachineConfig returned, exit(0) would end the child with a code other than the expected 2.
  // The last argument is a regular expression matched against the error output, hence the escaped
  // parentheses.
  EXPECT_EXIT(
      {
        setenv("MRQ_ADAPTER", "hercules", 1);
        LoadMachineConfig();
        std::exit(0);
      },
      testing::ExitedWithCode(2),
      std::string(ProgramName()) + ": MRQ_ADAPTER: bad value 'hercules' \\(accepted: vga, ega, cga, none\\)");
}

TEST(MachineConfigDeathTest, GoodEnvironmentIsRead) {
  // What the child loads is lost when it ends, so the result travels in its exit code. 7 cannot be
  // confused with 1 for wrong values or 2 for a refused environment.
  EXPECT_EXIT(
      {
        setenv("MRQ_ADAPTER", "ega", 1);
        setenv("MRQ_MEMORY", "123456", 1);
        LoadMachineConfig();
        std::exit(Machine().adapter == EmulatedAdapter::Ega && Machine().memoryBytes == 123456 ? 7 : 1);
      },
      testing::ExitedWithCode(7), "");
}

TEST(MachineConfig, UnknownVariablesAreNamedWithTheKnownOnes) {
  // An empty result means that there is nothing to warn about.
  EXPECT_EQ(UnknownVariablesWarning({{"MRQ_VIDEO", "headless"}, {"MRQ_DRIVE_D", "/"}, {"MRQ_QUIET", "1"},
                                     {"HOME", "/root"}, {"MRQ_FOO", ""}}),
            "");
  std::string one = UnknownVariablesWarning({{"MRQ_FOO", "1"}, {"MRQ_VIDEO", "headless"}});
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // so.
  EXPECT_EQ(one.rfind(std::string(ProgramName()) + ": ignoring unknown variable MRQ_FOO (known: MRQ_VIDEO, ", 0), 0u)
      << one;
  EXPECT_NE(one.find("MRQ_DRIVE_<L>"), std::string::npos) << one;
  // The closing parenthesis shows that this name ends the list of known variables.
  EXPECT_NE(one.find("MRQ_PRIVATE_TEMP)"), std::string::npos) << one;
  std::string two = UnknownVariablesWarning({{"MRQ_VIDOE", "window"}, {"MRQ_FOO", "1"}});
  // With two names the wording turns plural, and they come in alphabetical order although the call
  // gives MRQ_VIDOE first.
  EXPECT_NE(two.find("variables MRQ_FOO, MRQ_VIDOE (known:"), std::string::npos) << two;
}

// Every program warns once about an unknown variable, unless told to be
// quiet, and begins its lines with its own name.
TEST(MachineConfig, ProgramsWarnOnceAndNameThemselves) {
  for (const char* program : {"mrq", "setup", "credits", "mrqtool"}) {
    SCOPED_TRACE(program);
    std::vector<std::string> args;
    if (std::string(program) == "mrq") args = {"/m"};
    // The file does not exist: the test needs only the messages about the environment, not a
    // listing.
    if (std::string(program) == "mrqtool") args = {"list", "/nonexistent.mrq"};
    ProgramRun bad = RunProgram(program, args, {{"MRQ_CLOCK", "bad"}});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err.rfind(std::string(program) + ": MRQ_CLOCK: bad value 'bad'", 0), 0u) << bad.err;

    ProgramRun typo = RunProgram(program, args, {{"MRQ_FOO", "1"}, {"MRQ_CLOCK", "virtual"}});
    EXPECT_EQ(typo.err.rfind(std::string(program) + ": ignoring unknown variable MRQ_FOO (known: ", 0), 0u)
        << typo.err;
    // The second search begins one character after the first hit, so finding nothing means the
    // warning came once. The check before it has already made sure that there is a first hit.
    EXPECT_EQ(typo.err.find("unknown variable", typo.err.find("unknown variable") + 1), std::string::npos) << typo.err;
    ProgramRun quiet = RunProgram(program, args, {{"MRQ_FOO", "1"}, {"MRQ_QUIET", "1"}, {"MRQ_CLOCK", "virtual"}});
    EXPECT_EQ(quiet.err.find("MRQ_FOO"), std::string::npos) << quiet.err;
  }
}

}  // namespace
