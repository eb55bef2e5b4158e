// mrqedit, the presentation editor.
#include "editor/editor_program.h"
#include "platform/dos/dos_file.h"
#include "platform/machine/machine.h"

int main(int argc, char** argv) {
  if (AnswerInformationRequest(argc, argv)) return 0;
  StartMachine(argc, argv);
  RequireCurrentFolderOnDrive();  // relative names would resolve against a drive's root
  RunEditor();
}
