#include "platform/machine.h"

#include "platform/dos_clock.h"
#include "platform/dos_file.h"
#include "platform/dos_process.h"
#include "platform/machine_config.h"
#include "platform/memory_arena.h"
#include "platform/script.h"
#include "platform/speaker.h"

void StartMachine(int argc, char** argv) {
  LoadMachineConfig();
  StartDosProcess(argc, argv);
  StartMemory(Machine().memoryBytes);
  StartDosFiles();
  StartClock();
  StartScript();
  StartSpeaker();
}

void ServiceMachine() {}
