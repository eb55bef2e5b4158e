#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_file.h"

std::string UserDescription(unsigned uid) {
  const passwd* user = getpwuid(uid);
  std::string number = "uid " + std::to_string(uid);
  return user != nullptr ? std::string(user->pw_name) + " (" + number + ")" : number;
}

LockResult LockTemporaryFile(const std::string& dosPath, std::string* owner) {
  std::string hostPath = HostPath(dosPath);
  if (hostPath.empty()) return LockResult::Unavailable;
  struct stat info;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file or link of another user that may not be opened (a shared
    // folder with the sticky bit refuses it even to root).
    if (lstat(hostPath.c_str(), &info) == 0 && info.st_uid != geteuid()) {
      *owner = UserDescription(info.st_uid);
      return LockResult::NotOwned;
    }
    return LockResult::Unavailable;
  }
  if (fstat(fd, &info) != 0) {
    close(fd);
    return LockResult::Unavailable;
  }
  if (info.st_uid != geteuid()) {
    close(fd);
    *owner = UserDescription(info.st_uid);
    return LockResult::NotOwned;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? LockResult::HeldElsewhere : LockResult::Unavailable;
  }
  // The descriptor stays open: the lock ends with the process.
  return LockResult::Locked;
}

namespace {

struct EditLock {
  std::string path;     // the lock file; empty when no lock is held
  int descriptor = -1;
};

EditLock editLock;

// ".NAME.lock" beside the final target of the host path.
std::string EditLockPath(const std::string& hostPath) {
  char resolved[PATH_MAX];
  std::string target = realpath(hostPath.c_str(), resolved) != nullptr ? std::string(resolved) : hostPath;
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return "." + target + ".lock";
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

}  // namespace

LockResult TakeEditLock(const std::string& hostPath) {
  ReleaseEditLock();
  const std::string path = EditLockPath(hostPath);
  // A lock file removed by its holder between our open and our lock is not the
  // lock any more: the lock counts only when the name still stands for it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return LockResult::Unavailable;
    struct stat held, named;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      return LockResult::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      bool busy = errno == EWOULDBLOCK;
      close(fd);
      return busy ? LockResult::HeldElsewhere : LockResult::Unavailable;
    }
    if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      editLock.path = path;
      editLock.descriptor = fd;
      return LockResult::Locked;
    }
    close(fd);
  }
  return LockResult::Unavailable;
}

void ReleaseEditLock() {
  if (editLock.descriptor < 0) return;
  // Removed while still locked: whoever opened it meanwhile sees that the name
  // has gone and tries again.
  unlink(editLock.path.c_str());
  close(editLock.descriptor);
  editLock = EditLock{};
}
