// mrqtool: looks into pictures and presentations as the player sees them,
// and writes presentation files.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_process.h"
#include "platform/machine/machine.h"
#include "tools/mrqtool/picture_commands.h"
#include "tools/mrqtool/prepare_command.h"
#include "tools/mrqtool/presentation_commands.h"
#include "tools/mrqtool/video_command.h"
#include "tools/mrqtool/web_command.h"

namespace {

constexpr const char* Version = "mrqtool 1.0";

constexpr const char* UsageText =
    "usage: mrqtool info PICTURE...\n"
    "       mrqtool render PICTURE OUT.png\n"
    "       mrqtool list PRESENTATION\n"
    "       mrqtool make PRESENTATION [--force] [--raw] [--ega] [--no-prepare] [--dir DIR]\n"
    "                    PICTURE[:draw=N][:time=S][:erase=N][:unmarked] ...\n"
    "       mrqtool video PRESENTATION OUT.{mp4,webm,gif,apng,mkv} [--scale N] [--fps 60|30] [--from SLIDE]\n"
    "                     [--passes N] [--lossless] [--cfr] [--force]\n"
    "       mrqtool prepare [options] PICTURE...\n"
    "       mrqtool web PRESENTATION OUT.html [--cyclic] [--ega] [--scale N] [--title TEXT]\n"
    "       mrqtool --help | --version\n";

// For a wrong command line: the text goes to stderr and the exit code is 2. Help prints the same
// text to stdout, adds the details and returns 0.
int Usage() {
  std::fputs(UsageText, stderr);
  return 2;
}

int Help() {
  std::fputs(UsageText, stdout);
  std::fputs(
      "\n"
      "Commands:\n"
      "  info     loads each picture as the player does and prints file=, format=,\n"
      "           width=, height=, depth=, compression=, result= and reason= lines,\n"
      "           pictures separated by an empty line; exits with the last non-zero\n"
      "           result. warning= says a file ends before its last row, note= that\n"
      "           a 24-bit picture is shown in 16 greys\n"
      "  render   writes the picture as the player stores it: an indexed PNG of the\n"
      "           screen colour indices with the 16 colours the player sets. The\n"
      "           PNG is written beside OUT.png and renamed into place; an output\n"
      "           that is the picture, a folder or not a .png name is refused\n"
      "  list     one tab-separated line per slide: position, name, * when marked,\n"
      "           draw effect, time, erase effect, directory\n"
      "  make     writes a presentation file. A picture given with a folder\n"
      "           (pics/A.GIF) is stored by its bare name with its folder as the\n"
      "           slide's DOS directory; --dir DIR sets the DOS directory of the bare\n"
      "           names that follow it. A slide's defaults are draw 1, time 5,\n"
      "           erase 1, marked. --raw lets the effects that follow be any number\n"
      "           from 0 to 65535, for repairing old files. A picture the player\n"
      "           would not show gets a warning; the file is written all the same.\n"
      "           A photo (JPEG, PNG, WebP ...), a 24-bit picture or one whose name\n"
      "           a slide cannot hold is prepared as prepare does (for the VGA, or\n"
      "           with --ega the EGA; fitted) into the presentation's folder, and\n"
      "           the slide names the prepared picture (\"prepared photo.jpg as\n"
      "           PHOTO.BMP\"); a damaged one is left out with the reason, exit 1.\n"
      "           --no-prepare keeps every picture as given\n"
      "  video    the show under the virtual clock as a video (see video --help)\n"
      "  web      the show as one web page that plays it in a browser (see web --help)\n"
      "  prepare  turns any picture into one the player shows (see prepare --help)\n"
      "\n",
      stdout);
  // The effects and result codes are printed by functions of the command modules, so this text
  // holds no second copy of the tables to keep in step.
  PrintEffectTable(stdout);
  std::fputs("\n", stdout);
  PrintResultCodes(stdout);
  std::fputs(
      "\n"
      "Malformed arguments give this usage on stderr and exit code 2. The pictures\n"
      "are loaded through a private temporary folder that is removed at the end.\n"
      "Picture names that start with - follow -- (mrqtool info -- -a.pcx).\n",
      stdout);
  return 0;
}

// Compares whole words and case, so "Info" is an unknown command.
bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

}  // namespace

int main(int argc, char** argv) {
  // With the signal ignored, a write past the limit fails with EFBIG, whose text "File too large"
  // ends up in the command's message. This has to be set before any command writes.
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write, which each command reports, instead of killing it
  if (argc < 2) return Usage();
  const char* command = argv[1];
  if (Is(command, "--help") || Is(command, "-h") || Is(command, "help")) return Help();
  if (Is(command, "--version")) {
    std::printf("%s\n", Version);
    return 0;
  }
  // The command gets only the words after its name, without argv[0]: for "mrqtool info a.pcx" argc
  // is 3, restCount is 1 and rest[0] is "a.pcx".
  int restCount = argc - 2;
  char** rest = argv + 2;
  using Command = int (*)(int, char**);
  // Stays null when no name below matches, which is how an unknown command is told. The names
  // differ, so at most one of the tests sets it.
  Command run = nullptr;
  bool ours = true;  // video and prepare answer --help themselves
  if (Is(command, "info")) run = RunInfoCommand;
  if (Is(command, "render")) run = RunRenderCommand;
  if (Is(command, "list")) run = RunListCommand;
  if (Is(command, "make")) run = RunMakeCommand;
  // The comma makes both assignments one statement under the if. A command with ours set to false
  // receives its --help like any other word.
  if (Is(command, "video")) run = RunVideoCommand, ours = false;
  if (Is(command, "prepare")) run = RunPrepareCommand, ours = false;
  if (Is(command, "web")) run = RunWebCommand, ours = false;
  if (run == nullptr) {
    std::fprintf(stderr, "mrqtool: unknown command: %s\n", command);
    return Usage();
  }
  // Only a lone --help is answered here, before the machine is started. With further words beside
  // it, as in "make --help A.BMP", the command gets them all and decides.
  if (ours && restCount == 1 && Is(rest[0], "--help")) return Help();
  // The count of 1 presents the program name alone as the command line; the words of the command
  // go to run instead.
  StartMachine(1, argv);
  // The private temporary folder goes on every way out.
  std::atexit(StopPictureCommands);
  // An exit through the DOS layer gets its own hook beside the atexit one. StopPictureCommands may
  // run more than once: it clears storageStarted and sets folderLock to -1, so a later call does
  // not free the store or close the lock again.
  AtDosExit(StopPictureCommands);
  int result = run(restCount, rest);
  // On a normal return the cleanup runs here, and once more through atexit when main ends.
  StopPictureCommands();
  // A command reports bad arguments by returning MalformedArguments, which becomes the usage text
  // and exit code 2. Any other result is the exit code as it stands: info returns the last
  // non-zero picture result, for example 11 for a file that is no picture the player reads.
  return result == MalformedArguments ? Usage() : result;
}
