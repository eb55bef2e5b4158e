#include "platform/dos_process.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "setup/setup_program.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  StartTextScreen();
  DosExit(RunSetup());
}
