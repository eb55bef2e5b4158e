/*
 * Brings up the services of the emulated PC in a fixed order, and afterwards runs them in steps,
 * input before display.
 */
#include "platform/machine.h"

#include "platform/bios_keyboard.h"
#include "platform/dos_clock.h"
#include "platform/dos_file.h"
#include "platform/dos_process.h"
#include "platform/host_input.h"
#include "platform/machine_config.h"
#include "platform/memory_arena.h"
#include "platform/mouse_driver.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/video/display.h"

void StartMachine(int argc, char** argv) {
  // Settings come first because StartMemory takes its size from them; until they are loaded,
  // Machine() holds the defaults.
  LoadMachineConfig();
  StartDosProcess(argc, argv);
  StartScript();
  StartMemory(Machine().memoryBytes);
  StartDosFiles();
  StartClock();
  StartTextScreen();
  StartSpeaker();
  StartBiosKeyboard();
  StartMouseDriver();
  StartHostInput();
  StartDisplay();
}

void ServiceMachine() {
  ServiceHostInput();
  ServiceDisplay();
}
