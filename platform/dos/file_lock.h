// Exclusive locks: on the program's temporary files, held until the program
// ends, so that two programs sharing a temporary folder cannot write into
// each other's files; and on a file being edited, so that two editors of it
// cannot undo each other's saves.
#pragma once

#include <string>

enum class LockResult { Locked, HeldElsewhere, NotOwned, Unavailable };

// Opens the file (creating it with mode 0600 when missing, never through a
// symbolic link, its contents kept) and takes an exclusive lock that lasts
// until the program ends. HeldElsewhere when another process holds it;
// NotOwned when the file (or a link in its place) belongs to another user,
// who could read or change what the program writes there: *owner then names
// that user ("nobody (uid 65534)"). Unavailable when the file cannot be
// opened (the caller goes on without the lock, and its own use of the file
// fails as it would have).
LockResult LockTemporaryFile(const std::string& dosPath, std::string* owner);

// "nobody (uid 65534)": the user of a uid, for messages.
std::string UserDescription(unsigned uid);

// The lock of a file being edited: a lock file ".NAME.lock" beside the file's
// final target (links followed, so that editors given different names of one
// file meet at one lock). A lock file, not a lock on the file itself, since a
// save renames a new file over the old one and a lock on the old one would go
// with it. Locked when no other process holds it; HeldElsewhere when one does;
// Unavailable when the lock file cannot be made (a folder this user may not
// write). The lock lasts until ReleaseEditLock or the end of the program.
LockResult TakeEditLock(const std::string& hostPath);
// Removes the lock file and ends the lock; nothing when none is held.
void ReleaseEditLock();
