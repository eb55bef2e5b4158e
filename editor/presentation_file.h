// The editor's side of the presentation file: the slides as they would be
// written, the save that replaces the file in one step, what the file was on
// the disk when it was read (to tell whether someone else changed it since),
// and the recovery file kept beside it when the window is closed on unsaved
// changes.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

// The records of every slide but the blank last node, byte for byte as
// held in memory: what a save writes.
std::string SlideBytes();

// Writes SlideBytes as the file's new content (DosReplaceFile: a fresh file
// beside it, renamed over it; mode, owner, group and links kept). Empty on
// success; otherwise the reason (Kamenicky text for a message box), with the
// file at the path as it was and no new file left behind. The recovery file
// is the editor's own (ownFile): a link at its name is replaced, not followed.
std::string SavePresentation(const std::string& dosPath, bool ownFile = false);

// The file at a DOS path as the disk holds it: its identity, size and time,
// and its content when it is no larger than a presentation can be.
struct DiskSnapshot {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool contentKept = false;
  std::string content;
};
DiskSnapshot TakeDiskSnapshot(const std::string& dosPath);

// True when the file at the DOS path is no longer the one of the snapshot:
// made, removed, or of another content (a file of the same identity, size and
// time counts as unchanged, as does a file rewritten with the same bytes).
bool DiskChangedSince(const DiskSnapshot& snapshot, const std::string& dosPath);

// The recovery file of a presentation: its path with ".REC" added.
std::string RecoveryPath(const std::string& dosPath);

// True when the DOS path names a file (not a folder) that exists.
bool DosFileExists(const std::string& dosPath);
