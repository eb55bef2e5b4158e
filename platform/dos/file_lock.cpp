/*
 * Makes one attempt at a lock without waiting; the open descriptor is what carries it, so only the
 * failing path closes it.
 */
#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_file.h"

LockResult LockTemporaryFile(const std::string& dosPath) {
  std::string hostPath = HostPath(dosPath);
  if (hostPath.empty()) return LockResult::Unavailable;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return LockResult::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may overwrite it.
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? LockResult::HeldElsewhere : LockResult::Unavailable;
  }
  // The descriptor stays open: the lock ends with the process.
  return LockResult::Locked;
}
