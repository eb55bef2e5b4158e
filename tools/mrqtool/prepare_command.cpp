#include "tools/mrqtool/prepare_command.h"

#include <cstdio>

int RunPrepareCommand(int, char**) {
  std::fputs("mrqtool: prepare is being built\n", stderr);
  return 1;
}
