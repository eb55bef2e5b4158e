#include "credits/credits_program.h"
#include "platform/dos_process.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  DosExit(RunCredits());
}
