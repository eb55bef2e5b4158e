/*
 * Brings the emulated PC up in one fixed sequence, then gives the clock ServiceMachine as its
 * service step, which handles input before the display.
 */
#include "platform/machine/machine.h"

#include "platform/devices/bios_keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/speaker.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/messages.h"
#include "platform/dos/run_folder.h"
#include "platform/dos/script.h"
#include "platform/dos/text_screen.h"
#include "platform/host/display.h"
#include "platform/host/host_input.h"

void StartMachine(int argc, char** argv) {
  // Comes first because StartMemory below takes its size from these settings.
  LoadMachineConfig();
  StartDosProcess(argc, argv);
  StartMessages();
  StartScript();
  StartMemory(Machine().memoryBytes);
  StartDosFiles();
  StartRunFolder();
  StartClock();
  StartTextScreen();
  StartSpeaker();
  StartBiosKeyboard();
  StartMouseDriver();
  StartHostInput();
  StartDisplay();
  // Registered last, so the input and display that the service drives have been started before the
  // clock can call it.
  SetClockService(ServiceMachine);
}

void ServiceMachine() {
  ServiceHostInput();
  ServiceDisplay();
}
