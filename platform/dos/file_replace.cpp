#include "platform/dos/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The name itself in its folder's real form, a link at the name not followed.
int ResolveFolder(const std::string& path, std::string* target) {
  char resolved[PATH_MAX];
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  if (realpath(folder.c_str(), resolved) == nullptr) return errno;
  *target = std::string(resolved) + (resolved[1] == 0 ? "" : "/") + name;
  return 0;
}

// The file a name finally stands for: links followed, the folders made
// absolute. A name that is not there yet stays itself, in its folder's real
// form. A dangling link is refused (ENOENT): what it names may be anywhere.
int ResolveTarget(const std::string& path, std::string* target) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) {
    *target = resolved;
    return 0;
  }
  if (errno != ENOENT) return errno;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) return ENOENT;  // a link to nothing
  return ResolveFolder(path, target);
}

int WriteAll(int descriptor, const char* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t count = write(descriptor, bytes + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return EIO;
    done += static_cast<size_t>(count);
  }
  return 0;
}

// The content of the fresh file written over the target itself, for a file with
// several hard links, which a rename would split, or one whose owner or group
// the fresh file could not take. Only the file the replacement started with is
// written (a file put in its place since is left alone), and the space of the
// new content is reserved first, so that a full disk stops the rewrite before
// it has changed a byte. *started tells whether the target was written to.
int RewriteInPlace(const FileReplacement& replacement, bool* started) {
  *started = false;
  int source = open(replacement.temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  int target = open(replacement.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat sourceInfo, targetInfo;
  int error = target < 0 ? errno : 0;
  if (error == 0 && (fstat(source, &sourceInfo) != 0 || fstat(target, &targetInfo) != 0)) error = errno;
  if (error == 0 && (targetInfo.st_dev != replacement.before.st_dev || targetInfo.st_ino != replacement.before.st_ino)) {
    error = EBUSY;  // another file has taken the name since the start
  }
  if (error == 0 && sourceInfo.st_size > 0 && fallocate(target, FALLOC_FL_KEEP_SIZE, 0, sourceInfo.st_size) != 0 &&
      errno != EOPNOTSUPP) {
    error = errno;
  }
  if (error != 0) {
    if (target >= 0) close(target);
    close(source);
    return error;
  }
  char buffer[65536];
  off_t size = 0;
  for (;;) {
    ssize_t count = read(source, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error = errno;
    if (count <= 0) break;
    error = WriteAll(target, buffer, static_cast<size_t>(count));
    if (error != 0) break;
    size += count;
  }
  if (error == 0 && ftruncate(target, size) != 0) error = errno;
  if (error == 0 && fsync(target) != 0) error = errno;
  if (close(target) != 0 && error == 0) error = errno;
  close(source);
  return error;
}

// The rename written through to the disk too: the folder holds the name.
void SyncFolderOf(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (fsync(descriptor) != 0) { /* the rename itself has happened */ }
  close(descriptor);
}

}  // namespace

bool FileIsReadOnly(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

int BeginFileReplacement(const std::string& path, FileReplacement* replacement, LinkHandling links) {
  *replacement = {};
  replacement->renameOnly = links == LinkHandling::ReplaceName;
  int error = links == LinkHandling::Follow ? ResolveTarget(path, &replacement->target)
                                            : ResolveFolder(path, &replacement->target);
  if (error != 0) return error;
  struct stat info;
  const int found = links == LinkHandling::Follow ? stat(replacement->target.c_str(), &info)
                                                  : lstat(replacement->target.c_str(), &info);
  if (found == 0 && !S_ISLNK(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    replacement->existed = true;
    replacement->before = info;
  } else if (found != 0 && errno != ENOENT) {
    return errno;
  }
  // mkostemp creates with O_CREAT | O_EXCL and mode 0600: nobody else can open
  // the file before it is whole, and no existing name is ever followed.
  const size_t slash = replacement->target.rfind('/');
  std::string name = replacement->target.substr(0, slash + 1) + "." + replacement->target.substr(slash + 1) +
                     ".XXXXXX";
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return errno;
  replacement->temporary = name;
  replacement->descriptor = descriptor;
  return 0;
}

int WriteReplacement(FileReplacement* replacement, const void* data, size_t size) {
  return WriteAll(replacement->descriptor, static_cast<const char*>(data), size);
}

int FinishFileReplacement(FileReplacement* replacement) {
  const int descriptor = replacement->descriptor;
  int error = 0;
  bool inPlace = false;
  if (replacement->existed) {
    // The group first, alone: a user may give a file of theirs any group they
    // are in, but only root can give it to another owner. A file that keeps
    // neither through the fresh file is rewritten in place where it may be.
    const struct stat& before = replacement->before;
    struct stat fresh;
    if (fchown(descriptor, static_cast<uid_t>(-1), before.st_gid) != 0) { /* checked below */ }
    if (before.st_uid != geteuid() && fchown(descriptor, before.st_uid, before.st_gid) != 0) { /* as above */ }
    if (fstat(descriptor, &fresh) != 0) error = errno;
    const bool ownerKept = error == 0 && fresh.st_uid == before.st_uid && fresh.st_gid == before.st_gid;
    inPlace = !replacement->renameOnly && (before.st_nlink > 1 || (!ownerKept && access(replacement->target.c_str(), W_OK) == 0));
    if (error == 0 && fchmod(descriptor, before.st_mode & 07777) != 0) error = errno;
  } else if (!replacement->renameOnly) {
    // A program's own new file keeps mkostemp's 0600: it holds what the
    // user's file holds, whose mode it cannot know.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(descriptor, 0666 & ~mask) != 0) error = errno;
  }
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  if (close(descriptor) != 0 && error == 0) error = errno;
  replacement->descriptor = -1;
  if (error == 0) {
    if (inPlace) {
      bool started = false;
      error = RewriteInPlace(*replacement, &started);
      if (error != 0 && started) return error;  // the fresh file keeps the new content
      if (error == 0) unlink(replacement->temporary.c_str());
    } else if (rename(replacement->temporary.c_str(), replacement->target.c_str()) != 0) {
      error = errno;
    } else {
      SyncFolderOf(replacement->target);
    }
  }
  if (error != 0) unlink(replacement->temporary.c_str());
  replacement->temporary.clear();
  return error;
}

void AbandonFileReplacement(FileReplacement* replacement) {
  if (replacement->descriptor >= 0) close(replacement->descriptor);
  if (!replacement->temporary.empty()) unlink(replacement->temporary.c_str());
  replacement->descriptor = -1;
  replacement->temporary.clear();
}

int ReplaceFileContent(const std::string& path, const void* data, size_t size, LinkHandling links) {
  FileReplacement replacement;
  int error = BeginFileReplacement(path, &replacement, links);
  if (error == 0) error = WriteReplacement(&replacement, data, size);
  if (error == 0) return FinishFileReplacement(&replacement);
  AbandonFileReplacement(&replacement);
  return error;
}
