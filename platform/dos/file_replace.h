#pragma once
// Writing a whole file so that a failure never leaves it half written and a save
// keeps what the file was: its mode, owner and group, its links.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The new content goes to a fresh file made beside the file it replaces, always
// created new and exclusive (O_CREAT | O_EXCL, so never through a name that
// exists, a planted link included) under a unique name. Finishing gives it the
// replaced file's mode, owner and group and renames it over that file; a
// symbolic link is followed to its final target, which is the file replaced, so
// the link stays a link. A file with several hard links is rewritten in place
// instead, so that every link sees the new content, as is a file whose owner or
// group the fresh file cannot take (another user's file this user may write).
// What a name that is a symbolic link stands for: its final target (a file the
// user keeps under a link), or only the name (a program's own file, such as a
// recovery file, where a link can only have been planted: the fresh file takes
// the name and the link's target is never touched; a new one is made with mode
// 0600, so that it is never more open than the file whose content it keeps).
enum class LinkHandling { Follow, ReplaceName };

struct FileReplacement {
  std::string target;     // the file that gets the content: a link's final target
  std::string temporary;  // the fresh file; empty when there is none
  int descriptor = -1;    // open for writing on `temporary`
  bool existed = false;   // whether `target` was there at the start
  struct stat before {};  // `target` at the start, when it existed
  bool renameOnly = false;  // never rewritten in place (LinkHandling::ReplaceName)
};

// Whether `path` names an existing file (through links) that nobody may write:
// no write bit at all, or no write permission for this process. A save asks
// (or needs a --force) before it replaces such a file.
bool FileIsReadOnly(const std::string& path);

// Makes the fresh file for replacing `path`. Returns 0, or the errno of what
// failed (ENOENT for a folder that is not there, EISDIR for a folder named as
// the file, EINVAL for something that is not a regular file).
int BeginFileReplacement(const std::string& path, FileReplacement* replacement,
                         LinkHandling links = LinkHandling::Follow);

// Appends `size` bytes to the fresh file. Returns 0 or the errno (ENOSPC, EFBIG
// under a file-size limit: callers ignore SIGXFSZ so that it comes back here).
int WriteReplacement(FileReplacement* replacement, const void* data, size_t size);

// Flushes the fresh file to the disk and puts it in the target's place. Returns 0,
// or the errno of the step that failed; then the target is as it was and the
// fresh file is removed, except when an in-place rewrite of a hard-linked file
// failed partway: the fresh file then keeps the whole new content and
// `temporary` still names it.
int FinishFileReplacement(FileReplacement* replacement);

// Closes and removes the fresh file; the target stays as it was.
void AbandonFileReplacement(FileReplacement* replacement);

// The whole of `size` bytes as the new content of `path`: Begin, Write, Finish
// (Abandon on failure). Returns 0 or the errno.
int ReplaceFileContent(const std::string& path, const void* data, size_t size,
                       LinkHandling links = LinkHandling::Follow);
