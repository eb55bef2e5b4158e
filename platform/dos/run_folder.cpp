#include "platform/dos/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos_process.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/machine_config.h"

namespace {

std::string runFolder;  // host path, empty when none
char runDrive = 0;      // the letter given to it
bool removalRegistered = false;

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || value[0] == '\0';
}

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "%s: %s; set TEMP to a folder of your own\n", ProgramName(), text.c_str());
  std::exit(2);
}

// Removes a folder with the files in it (the temporary files are all the
// programs make there).
void RemoveFolder(const std::string& path) {
  if (DIR* directory = opendir(path.c_str())) {
    while (dirent* entry = readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((path + "/" + name).c_str());
    }
    closedir(directory);
  }
  rmdir(path.c_str());
}

// The folders of earlier runs whose lock nobody holds any more: their runs
// have ended without removing them.
void RemoveLeftovers(const std::string& base) {
  DIR* directory = opendir(base.c_str());
  if (directory == nullptr) return;
  while (dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, "run-", 4) != 0) continue;
    std::string path = base + "/" + entry->d_name;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) RemoveFolder(path);
    close(fd);
  }
  closedir(directory);
}

void RemoveRunFolder() {
  if (runFolder.empty()) return;
  RemoveFolder(runFolder);
  runFolder.clear();
  unsetenv("TEMP");  // set by the start, which found it unset
  MutableMachine().drives.erase(runDrive);
  runDrive = 0;
}

}  // namespace

void StartRunFolder() {
  RemoveRunFolder();  // one of an earlier start in this process
  const std::string base = Machine().privateTemp;
  if (base.empty() || !Unset("TEMP") || !Unset("TMP")) return;
  struct stat info;
  if (lstat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) Fail("the private temporary folder " + base + " is gone");
  if (info.st_uid != geteuid()) {
    Fail("the private temporary folder " + base + " belongs to " + UserDescription(info.st_uid));
  }
  if ((info.st_mode & 077) != 0 && chmod(base.c_str(), 0700) != 0) {
    Fail("the private temporary folder " + base + " cannot be made private (" + std::strerror(errno) + ")");
  }
  // One start at a time clears the leftovers and makes its folder, so that
  // a folder is locked before another start can look at it.
  int guard = open((base + "/.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (guard >= 0) flock(guard, LOCK_EX);
  RemoveLeftovers(base);
  std::string folder = base + "/run-XXXXXX";
  if (mkdtemp(folder.data()) != nullptr) {
    // Held open, and so locked, until the program ends.
    int lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock >= 0 && flock(lock, LOCK_EX) == 0) {
      runFolder = folder;
    } else {
      rmdir(folder.c_str());
    }
  }
  int error = errno;
  if (guard >= 0) close(guard);
  if (runFolder.empty()) Fail("cannot make a temporary folder in " + base + " (" + std::strerror(error) + ")");
  for (char letter = 'T'; letter >= 'D'; --letter) {
    if (Machine().drives.count(letter) == 0) {
      runDrive = letter;
      break;
    }
  }
  if (runDrive == 0) {
    RemoveRunFolder();
    Fail("no drive letter is free for the temporary folder");
  }
  MutableMachine().drives[runDrive] = runFolder;
  const char temp[] = {runDrive, ':', '\\', '\0'};
  setenv("TEMP", temp, 1);
  if (!removalRegistered) {
    removalRegistered = true;
    AtDosExit(RemoveRunFolder);
    std::atexit(RemoveRunFolder);  // also when main returns without DosExit
  }
}
