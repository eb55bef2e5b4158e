#include "platform/dos/file_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/test_support.h"

namespace {

// Another process holds the edit lock of a path while the test runs `step`.
template <typename Step>
void WhileHeldElsewhere(const std::string& path, Step step) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    char result = static_cast<char>(TakeEditLock(path));
    if (write(ready[1], &result, 1) != 1) _exit(1);
    char end;
    if (read(done[0], &end, 1) != 1) _exit(1);
    ReleaseEditLock();
    _exit(0);
  }
  char result = -1;
  ASSERT_EQ(read(ready[0], &result, 1), 1);
  EXPECT_EQ(result, static_cast<char>(LockResult::Locked));
  step();
  EXPECT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(EditLock, HeldElsewhereForEveryNameOfTheFileUntilReleased) {
  ScratchFolder folder;
  WriteHostFile(folder.File("S.MRQ"), "");
  ASSERT_EQ(symlink("S.MRQ", folder.File("LINK.MRQ").c_str()), 0);
  WhileHeldElsewhere(folder.File("S.MRQ"), [&] {
    EXPECT_TRUE(HostFileExists(folder.File(".S.MRQ.lock")));
    EXPECT_EQ(TakeEditLock(folder.File("S.MRQ")), LockResult::HeldElsewhere);
    EXPECT_EQ(TakeEditLock(folder.File("LINK.MRQ")), LockResult::HeldElsewhere);
    // A file not there yet has a lock of its own name.
    EXPECT_EQ(TakeEditLock(folder.File("NEW.MRQ")), LockResult::Locked);
    ReleaseEditLock();
  });
  // Released: the lock file is gone and the lock is free.
  EXPECT_FALSE(HostFileExists(folder.File(".S.MRQ.lock")));
  EXPECT_EQ(TakeEditLock(folder.File("LINK.MRQ")), LockResult::Locked);
  EXPECT_TRUE(HostFileExists(folder.File(".S.MRQ.lock")));
  ReleaseEditLock();
  // A folder that is not there: no lock, and the caller goes on without one.
  EXPECT_EQ(TakeEditLock(folder.File("missing/S.MRQ")), LockResult::Unavailable);
  // A link planted at the lock file's name is not followed.
  ASSERT_EQ(symlink("victim", folder.File(".T.MRQ.lock").c_str()), 0);
  EXPECT_EQ(TakeEditLock(folder.File("T.MRQ")), LockResult::Unavailable);
  EXPECT_FALSE(HostFileExists(folder.File("victim")));
}

}  // namespace
