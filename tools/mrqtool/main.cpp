// mrqtool: looks into pictures and presentations as the player sees them,
// and writes presentation files.
#include <cstdio>
#include <cstring>

#include "platform/machine/machine.h"
#include "tools/mrqtool/picture_commands.h"
#include "tools/mrqtool/prepare_command.h"
#include "tools/mrqtool/presentation_commands.h"
#include "tools/mrqtool/video_command.h"

namespace {

int Usage() {
  std::fputs(
      "usage: mrqtool info PICTURE...\n"
      "       mrqtool render PICTURE OUT.png\n"
      "       mrqtool list PRESENTATION\n"
      "       mrqtool make PRESENTATION [--dir DIR] PICTURE[:draw=N][:time=S][:erase=N][:unmarked] ...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* command = argv[1];
  int restCount = argc - 2;
  char** rest = argv + 2;
  using Command = int (*)(int, char**);
  Command run = nullptr;
  if (std::strcmp(command, "info") == 0) run = RunInfoCommand;
  if (std::strcmp(command, "render") == 0) run = RunRenderCommand;
  if (std::strcmp(command, "list") == 0) run = RunListCommand;
  if (std::strcmp(command, "make") == 0) run = RunMakeCommand;
  if (std::strcmp(command, "video") == 0) run = RunVideoCommand;
  if (std::strcmp(command, "prepare") == 0) run = RunPrepareCommand;
  if (run == nullptr) return Usage();
  StartMachine(1, argv);
  int result = run(restCount, rest);
  return result == MalformedArguments ? Usage() : result;
}
