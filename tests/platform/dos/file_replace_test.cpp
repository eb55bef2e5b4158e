#include "platform/dos/file_replace.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "tests/test_support.h"

namespace {

// Runs the step in a child process (as another user, under a limit) and
// gives its exit code; 77 when the child could not become what it needed.
template <typename Step>
int InChild(Step step) {
  pid_t child = fork();
  if (child == 0) _exit(step());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FileReplace, NewFileGetsTheUsualModeAndNothingIsLeftBeside) {
  ScratchFolder folder;
  const mode_t mask = umask(022);
  EXPECT_EQ(ReplaceFileContent(folder.File("NEW.MRQ"), "abc", 3), 0);
  umask(mask);
  EXPECT_EQ(ReadHostFile(folder.File("NEW.MRQ")), "abc");
  EXPECT_EQ(Status(folder.File("NEW.MRQ")).st_mode & 07777, 0644u);
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"NEW.MRQ"});
}

TEST(FileReplace, ModeIsKeptAndTheFileIsReplacedWhole) {
  ScratchFolder folder;
  const std::string file = folder.File("S.MRQ");
  for (mode_t mode : {0600, 0640, 0444, 0755, 02750}) {
    SCOPED_TRACE(mode);
    WriteHostFile(file, "old content");
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    const ino_t before = Status(file).st_ino;
    EXPECT_EQ(ReplaceFileContent(file, "new", 3), 0);
    EXPECT_EQ(ReadHostFile(file), "new");
    EXPECT_EQ(Status(file).st_mode & 07777, mode);
    EXPECT_NE(Status(file).st_ino, before);  // a new file took the name in one step
    EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"S.MRQ"});
    chmod(file.c_str(), 0644);
  }
}

TEST(FileReplace, SymbolicLinkStaysALinkAndItsTargetGetsTheContent) {
  ScratchFolder folder;
  mkdir(folder.File("real").c_str(), 0755);
  WriteHostFile(folder.File("real/S.MRQ"), "old");
  chmod(folder.File("real/S.MRQ").c_str(), 0640);
  ASSERT_EQ(symlink("real/S.MRQ", folder.File("link.mrq").c_str()), 0);
  ASSERT_EQ(symlink("link.mrq", folder.File("chain.mrq").c_str()), 0);
  FileReplacement replacement;
  ASSERT_EQ(BeginFileReplacement(folder.File("chain.mrq"), &replacement), 0);
  // The fresh file lies beside the final target, so the rename stays in one folder.
  EXPECT_EQ(replacement.temporary.rfind(replacement.target.substr(0, replacement.target.rfind('/') + 1), 0), 0u);
  ASSERT_EQ(WriteReplacement(&replacement, "new", 3), 0);
  ASSERT_EQ(FinishFileReplacement(&replacement), 0);
  struct stat info;
  ASSERT_EQ(lstat(folder.File("chain.mrq").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(lstat(folder.File("link.mrq").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadHostFile(folder.File("real/S.MRQ")), "new");
  EXPECT_EQ(Status(folder.File("real/S.MRQ")).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder.File("real")), std::set<std::string>{"S.MRQ"});
  // A link to nothing is refused: what it names could be anywhere.
  ASSERT_EQ(symlink(folder.File("victim.txt").c_str(), folder.File("dangling.mrq").c_str()), 0);
  EXPECT_EQ(ReplaceFileContent(folder.File("dangling.mrq"), "x", 1), ENOENT);
  EXPECT_FALSE(HostFileExists(folder.File("victim.txt")));
}

// A program's own file: a link planted at its name is replaced, never followed.
TEST(FileReplace, OwnFileReplacesALinkAtItsName) {
  ScratchFolder folder;
  WriteHostFile(folder.File("victim.txt"), "precious");
  ASSERT_EQ(symlink("victim.txt", folder.File("S.MRQ.REC").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.txt", folder.File("T.MRQ.REC").c_str()), 0);
  EXPECT_EQ(ReplaceFileContent(folder.File("S.MRQ.REC"), "rec", 3, LinkHandling::ReplaceName), 0);
  EXPECT_EQ(ReplaceFileContent(folder.File("T.MRQ.REC"), "rec", 3, LinkHandling::ReplaceName), 0);
  EXPECT_EQ(ReadHostFile(folder.File("victim.txt")), "precious");
  EXPECT_FALSE(HostFileExists(folder.File("nowhere.txt")));
  for (const char* name : {"S.MRQ.REC", "T.MRQ.REC"}) {
    struct stat info;
    ASSERT_EQ(lstat(folder.File(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(ReadHostFile(folder.File(name)), "rec");
  }
  // A hard link at the name is split, not written through.
  ASSERT_EQ(link(folder.File("victim.txt").c_str(), folder.File("U.MRQ.REC").c_str()), 0);
  EXPECT_EQ(ReplaceFileContent(folder.File("U.MRQ.REC"), "rec", 3, LinkHandling::ReplaceName), 0);
  EXPECT_EQ(ReadHostFile(folder.File("victim.txt")), "precious");
  // A new one is private, whatever the umask lets other files be.
  const mode_t mask = umask(022);
  EXPECT_EQ(ReplaceFileContent(folder.File("V.MRQ.REC"), "rec", 3, LinkHandling::ReplaceName), 0);
  umask(mask);
  EXPECT_EQ(Status(folder.File("V.MRQ.REC")).st_mode & 07777, 0600u);
}

TEST(FileReplace, HardLinksAllSeeTheNewContent) {
  ScratchFolder folder;
  WriteHostFile(folder.File("A.MRQ"), "a much longer old content");
  chmod(folder.File("A.MRQ").c_str(), 0600);
  ASSERT_EQ(link(folder.File("A.MRQ").c_str(), folder.File("B.MRQ").c_str()), 0);
  const ino_t before = Status(folder.File("A.MRQ")).st_ino;
  EXPECT_EQ(ReplaceFileContent(folder.File("A.MRQ"), "short", 5), 0);
  EXPECT_EQ(ReadHostFile(folder.File("A.MRQ")), "short");
  EXPECT_EQ(ReadHostFile(folder.File("B.MRQ")), "short");
  EXPECT_EQ(Status(folder.File("B.MRQ")).st_ino, before);
  EXPECT_EQ(Status(folder.File("A.MRQ")).st_nlink, 2u);
  EXPECT_EQ(Status(folder.File("A.MRQ")).st_mode & 07777, 0600u);
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"A.MRQ", "B.MRQ"}));
}

TEST(FileReplace, WhatIsNotARegularFileIsRefusedUntouched) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0644), 0);
  mkdir(folder.File("dir").c_str(), 0755);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {folder.File("fifo"), EINVAL},
      {folder.File("dir"), EISDIR},
      {folder.File("dir/"), EISDIR},
      {folder.File("missing/S.MRQ"), ENOENT},
      {"/dev/null", EINVAL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceFileContent(c.path, "x", 1), c.error) << c.path;
  }
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"dir", "fifo"}));
  EXPECT_TRUE(Entries(folder.File("dir")).empty());
}

TEST(FileReplace, AbandonedReplacementLeavesTheFileAsItWas) {
  ScratchFolder folder;
  WriteHostFile(folder.File("S.MRQ"), "old");
  FileReplacement replacement;
  ASSERT_EQ(BeginFileReplacement(folder.File("S.MRQ"), &replacement), 0);
  ASSERT_EQ(WriteReplacement(&replacement, "new", 3), 0);
  AbandonFileReplacement(&replacement);
  EXPECT_EQ(ReadHostFile(folder.File("S.MRQ")), "old");
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"S.MRQ"});
}

// A file-size limit fails the write (EFBIG, with SIGXFSZ ignored as the
// programs do) before anything has changed.
TEST(FileReplace, FileSizeLimitFailsTheWriteAndKeepsTheFile) {
  ScratchFolder folder;
  WriteHostFile(folder.File("S.MRQ"), "old");
  WriteHostFile(folder.File("L.MRQ"), "linked old");
  ASSERT_EQ(link(folder.File("L.MRQ").c_str(), folder.File("L2.MRQ").c_str()), 0);
  int code = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
    const std::string big(1000, 'n');
    if (ReplaceFileContent(folder.File("S.MRQ"), big.data(), big.size()) != EFBIG) return 1;
    if (ReplaceFileContent(folder.File("L.MRQ"), big.data(), big.size()) != EFBIG) return 2;
    return 0;
  });
  ASSERT_NE(code, 77);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadHostFile(folder.File("S.MRQ")), "old");
  EXPECT_EQ(ReadHostFile(folder.File("L2.MRQ")), "linked old");
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"L.MRQ", "L2.MRQ", "S.MRQ"}));
}

TEST(FileReplace, ReadOnlyFiles) {
  ScratchFolder folder;
  WriteHostFile(folder.File("rw"), "x");
  WriteHostFile(folder.File("ro"), "x");
  chmod(folder.File("ro").c_str(), 0444);
  ASSERT_EQ(symlink("ro", folder.File("link").c_str()), 0);
  EXPECT_FALSE(FileIsReadOnly(folder.File("rw")));
  EXPECT_TRUE(FileIsReadOnly(folder.File("ro")));
  EXPECT_TRUE(FileIsReadOnly(folder.File("link")));
  EXPECT_FALSE(FileIsReadOnly(folder.File("missing")));
}

// Owners need root: the file is given to nobody, and replaced by root, and
// then by nobody where only the group lets nobody write.
TEST(FileReplace, OwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  ScratchFolder folder;
  const std::string file = folder.File("S.MRQ");
  WriteHostFile(file, "old");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFileContent(file, "new", 3), 0);
  EXPECT_EQ(Status(file).st_uid, 65534u);
  EXPECT_EQ(Status(file).st_gid, 65534u);
  EXPECT_EQ(Status(file).st_mode & 07777, 0640u);

  // Root's file that nobody may write, in a folder nobody may write: nobody
  // cannot give a fresh file to root, so the file is rewritten in place.
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  int code = InChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 77;
    return ReplaceFileContent(file, "by nobody", 9) == 0 ? 0 : 1;
  });
  ASSERT_NE(code, 77);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadHostFile(file), "by nobody");
  EXPECT_EQ(Status(file).st_uid, 0u);
  EXPECT_EQ(Status(file).st_gid, 0u);
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"S.MRQ"});
}

}  // namespace
