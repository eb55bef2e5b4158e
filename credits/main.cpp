/*
 * Starts the machine, types the credits and exits with their result.
 */
#include "credits/credits_program.h"
#include "platform/dos/dos_process.h"
#include "platform/machine/machine.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  DosExit(RunCredits());
}
