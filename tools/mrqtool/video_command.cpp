#include "tools/mrqtool/video_command.h"

#include <cstdio>

int RunVideoCommand(int, char**) {
  std::fputs("mrqtool: video is being built\n", stderr);
  return 1;
}
