/*
 * Starts the machine, then passes the setup run's result to DOS.
 */
#include "platform/dos/dos_process.h"
#include "platform/machine/machine.h"
#include "setup/setup_program.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  DosExit(RunSetup());
}
