// MRQ, the presentation player.
#include "platform/machine/machine.h"
#include "player/core/player_entry.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  RunPlayer();
}
