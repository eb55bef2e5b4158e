// MRQ, the presentation player.
#include "platform/dos/dos_file.h"
#include "platform/machine/machine.h"
#include "player/core/player_entry.h"

int main(int argc, char** argv) {
  if (AnswerHelpOrVersion(argc, argv)) return 0;
  StartMachine(argc, argv);
  RequireCurrentFolderOnDrive();  // relative names would resolve against a drive's root
  RunPlayer();
}
