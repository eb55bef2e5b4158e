#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
