// mrqedit, the presentation editor.
#include <csignal>

#include "editor/editor_program.h"
#include "platform/dos/dos_file.h"
#include "platform/machine/machine.h"

int main(int argc, char** argv) {
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write, which a save reports, instead of killing the editor
  if (AnswerInformationRequest(argc, argv)) return 0;
  StartMachine(argc, argv);
  RequireCurrentFolderOnDrive();  // relative names would resolve against a drive's root
  RunEditor(argc > 1 ? argv[1] : nullptr);
}
