#include "credits/credits_program.h"
#include "platform/dos_process.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  StartTextScreen();
  DosExit(RunCredits());
}
