// MRQ, the presentation player.
#include "platform/dos/dos_file.h"
#include "platform/machine/machine.h"
#include "player/core/player_entry.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  RequireCurrentFolderOnDrive();  // relative names would resolve against a drive's root
  RunPlayer();
}
