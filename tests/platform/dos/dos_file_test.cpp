/*
 * Runs the DOS file calls against real files and checks each result from the host side, so that
 * path translation, error numbers and file contents are tested together. The fixture maps drive C
 * to a scratch folder and D to a folder inside it, then calls StartDosFiles so that the layer
 * takes up the new table. The drive table, the current directories, the injected fault and the
 * size limit belong to the whole process, not to a test object. The teardown therefore resets
 * them, and a test that changes the host's folder or environment puts that back itself.
 */
#include "platform/dos/dos_file.h"
#include "platform/dos/file_lock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/machine_config.h"
#include "tests/test_support.h"

namespace {

// Resolves symbolic links, because the tests compare host paths as plain strings and getcwd
// reports a resolved path. A path that cannot be resolved comes back as given.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Drive C is a scratch folder and D a folder inside it.
class DosFile : public testing::Test {
 protected:
  // The names on disk are in mixed case on purpose, so that a lookup in capitals or small letters
  // must search the folder to match. The table is saved before it is replaced, and StartDosFiles
  // comes last because it works from the new one.
  void SetUp() override {
    savedDrives = Machine().drives;
    root = RealPath(scratch.path());
    mkdir((root + "/Show").c_str(), 0755);
    mkdir((root + "/Show/Pics").c_str(), 0755);
    mkdir((root + "/dee").c_str(), 0755);
    WriteHostFile(root + "/Show/Prez1.MRQ", "slides");
    WriteHostFile(root + "/Show/Pics/a.pcx", "picture");
    MutableMachine().drives = {{'C', root}, {'D', root + "/dee"}};
    StartDosFiles();
  }
  // A failed ASSERT leaves the test body at once but still comes through here, so faults and
  // limits are cleared here even where a test also clears them itself. StartDosFiles runs again
  // once the old table is back.
  void TearDown() override {
    SetDosFault(DosFault::None);
    SetDosFileSizeLimit(0);
    MutableMachine().drives = savedDrives;
    StartDosFiles();
  }

  // Gives "(no file)" for any failed open, which keeps a missing file apart from an empty one.
  // Contents beyond 256 bytes would be cut, so the test files stay short.
  std::string ReadAll(const std::string& dosPath) {
    DosHandle handle;
    if (DosOpen(dosPath, DosOpenMode::Read, &handle) != DosOk) return "(no file)";
    char buffer[256];
    uint32_t done = 0;
    DosRead(handle, buffer, sizeof buffer, &done);
    DosClose(handle);
    return std::string(buffer, done);
  }

  ScratchFolder scratch;
  // The scratch folder with its links resolved; expected host paths are built by appending to it.
  std::string root;
  std::map<char, std::string> savedDrives;
};

TEST_F(DosFile, PathsAreTranslatedIgnoringCaseAndDots) {
  const struct {
    const char* dos;
    const char* host;  // below the scratch folder
  } cases[] = {
      {"C:\\SHOW\\PREZ1.MRQ", "/Show/Prez1.MRQ"},
      {"c:/show/pics/A.PCX", "/Show/Pics/a.pcx"},
      {"C:\\Show\\.\\Pics\\..\\prez1.mrq", "/Show/Prez1.MRQ"},
      {"\\SHOW\\\\PICS\\", "/Show/Pics"},
      {"C:\\..\\..\\etc\\passwd", "/etc/passwd"},     // ".." stops at the drive's root
      {"C:\\SHOW\\..\\..\\..\\Show", "/Show"},
      {"C:\\SHOW\\NEW.TMP", "/Show/NEW.TMP"},         // not there: as written
      {"C:\\NOWHERE\\x.pcx", "/NOWHERE/x.pcx"},
      {"D:\\..\\Show", "/dee/Show"},                  // never out of drive D into C's folder
      {"C:", ""},
  };
  // In the third case "." is dropped, ".." cancels Pics, and prez1.mrq is then matched to
  // Prez1.MRQ. A path without a letter uses the current drive, doubled and trailing separators
  // vanish, and a bare "C:" gives the drive's folder without a slash at the end.
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), root + c.host) << c.dos;
  // An empty string is the answer for a path with no host form: here a letter missing from the
  // drive table, below a control character in a name.
  EXPECT_EQ(HostPath("Q:\\A"), "");
  // The literal is in two pieces because B is a hex digit: written as one, the escape would take
  // it in and become the single character 1B.
  EXPECT_EQ(HostPath("C:\\A\x01" "B"), "");
}

TEST_F(DosFile, RelativePathsFollowTheCurrentDirectoryOfEachDrive) {
  EXPECT_EQ(DosCurrentDirectory(), "C:\\");
  // The directory is found ignoring case but reported in the host's spelling, so PICS comes back
  // as Pics.
  ASSERT_EQ(DosChangeDirectory("show\\PICS"), DosOk);
  EXPECT_EQ(DosCurrentDirectory(), "C:\\Show\\Pics");
  EXPECT_EQ(HostPath("A.PCX"), root + "/Show/Pics/a.pcx");
  EXPECT_EQ(HostPath("..\\prez1.mrq"), root + "/Show/Prez1.MRQ");
  ASSERT_EQ(DosChangeDirectory("D:\\"), DosOk);  // changes the drive as well
  EXPECT_EQ(DosCurrentDirectory(), "D:\\");
  EXPECT_EQ(HostPath("X"), root + "/dee/X");
  // With no backslash after the colon the name is relative to C's own directory, still Show\Pics
  // although D is now the current drive.
  EXPECT_EQ(HostPath("C:A.PCX"), root + "/Show/Pics/a.pcx");  // C keeps its own directory
  ASSERT_EQ(DosChangeDirectory("C:\\Show"), DosOk);
  EXPECT_EQ(DosCurrentDirectory(), "C:\\Show");
  // A file is no directory, so it counts as a missing path. The four failing calls from here on
  // must leave the current directory alone, which the last check confirms.
  EXPECT_EQ(DosChangeDirectory("C:\\Show\\Prez1.mrq"), DosPathNotFound);
  EXPECT_EQ(DosChangeDirectory("C:\\Missing"), DosPathNotFound);
  EXPECT_EQ(DosChangeDirectory("Q:\\"), DosInvalidDrive);
  EXPECT_EQ(DosChangeDirectory(""), DosPathNotFound);
  EXPECT_EQ(DosCurrentDirectory(), "C:\\Show");
}

// Needs a host file system that tells case apart, since the three names differ in nothing else.
TEST_F(DosFile, ExactNameWinsOverOneThatDiffersInCase) {
  WriteHostFile(root + "/Show/b.pcx", "lower");
  WriteHostFile(root + "/Show/B.PCX", "upper");
  WriteHostFile(root + "/Show/B.pcx", "mixed");
  EXPECT_EQ(ReadAll("C:\\SHOW\\b.pcx"), "lower");
  EXPECT_EQ(ReadAll("C:\\SHOW\\B.PCX"), "upper");
  // Capitals sort before small letters in bytes, so the order is B.PCX, B.pcx, b.pcx. A fixed
  // order keeps the choice independent of how the host happens to list the folder.
  EXPECT_EQ(ReadAll("C:\\SHOW\\b.PCX"), "upper");  // no exact one: the first in byte order
}

TEST_F(DosFile, NamesAreKamenickyOnTheDosSideAndUtf8OnTheHost) {
  WriteHostFile(root + "/Show/Obrázek.pcx", "czech");
  // Ignoring case has to work beyond ASCII: the capital 8F must find the small á in the host name,
  // just as A0 does below.
  EXPECT_EQ(ReadAll("C:\\SHOW\\OBR\x8FZEK.PCX"), "czech");  // 8F is Á
  EXPECT_EQ(ReadAll("C:\\SHOW\\obr\xA0zek.pcx"), "czech");  // A0 is á
  // The way back keeps the host's case and turns the two UTF-8 bytes of á into the single byte A0.
  EXPECT_EQ(DosPathOfHost(root + "/Show/Obrázek.pcx"), "C:\\Show\\Obr\xA0zek.pcx");
  DosHandle handle;
  // The literal is split after the escape because the e that follows is a hex digit and would be
  // read as part of it.
  ASSERT_EQ(DosCreate("C:\\\x9E" "ez.txt", &handle), DosOk);  // 9E is Ř
  DosClose(handle);
  EXPECT_TRUE(HostFileExists(root + "/Řez.txt"));
}

TEST_F(DosFile, DosFormOfHostPathsUsesTheLongestDrivePrefix) {
  EXPECT_EQ(DosPathOfHost(root), "C:\\");
  EXPECT_EQ(DosPathOfHost(root + "/Show/Pics"), "C:\\Show\\Pics");
  // This file lies below the folders of both drives; D wins because its folder is the longer
  // prefix.
  EXPECT_EQ(DosPathOfHost(root + "/dee/x.pcx"), "D:\\x.pcx");
  // A prefix must end where a folder name ends: "deer" begins with "dee" but is not inside it.
  EXPECT_EQ(DosPathOfHost(root + "/deer"), "C:\\deer");
  // The ".." is resolved before the drive is chosen; matching the raw text would have picked D.
  EXPECT_EQ(DosPathOfHost(root + "/dee/../Show"), "C:\\Show");
  EXPECT_EQ(DosPathOfHost("/"), "");
  MutableMachine().drives['Z'] = "/";
  // The folder of Z is itself a slash, so the join must neither double the first backslash nor
  // lose it. Z now holds every absolute path, yet C still wins below with its longer prefix.
  EXPECT_EQ(DosPathOfHost("/usr/lib"), "Z:\\usr\\lib");
  EXPECT_EQ(DosPathOfHost(root + "/Show"), "C:\\Show");
}

TEST_F(DosFile, StartTakesTheHostsCurrentDirectory) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((root + "/Show/Pics").c_str()), 0);
  // StartDosFiles reads the host's current folder, so it must come after the chdir; the DOS
  // directory does not follow a later chdir by itself.
  StartDosFiles();
  EXPECT_EQ(DosCurrentDirectory(), "C:\\Show\\Pics");
  EXPECT_EQ(CurrentFolderOutsideDrives(), "");
  ASSERT_EQ(chdir("/"), 0);  // no drive holds it
  StartDosFiles();
  EXPECT_EQ(DosCurrentDirectory(), "C:\\");
  EXPECT_EQ(CurrentFolderOutsideDrives(), "/");
  // EXPECT_EXIT runs the call in a child process, so the exit with code 2 does not end the test
  // program.
  EXPECT_EXIT(RequireCurrentFolderOnDrive(), testing::ExitedWithCode(2),
              "the current folder / lies outside every DOS drive; set MRQ_DRIVE_C");
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(DosFile, PrivateTempFolderIsReachableAndRemovedWithItsFiles) {
  const char* savedBase = std::getenv("TMPDIR");
  // Copied because setenv below may invalidate the pointer from getenv. The pointer is still
  // compared with null at the end, to tell a variable that was unset from an empty one.
  std::string saved = savedBase != nullptr ? savedBase : "";
  ScratchFolder outside;
  const struct {
    std::string base;
    bool ownLetter;
  } cases[] = {
      {root + "/dee", false},                                // on drive D: already
      {outside.path(), true},                                // no drive holds it
      {root + "/a folder with blanks", true},                // blanks would be dropped
      {root + "/" + std::string(70, 'x'), true},             // too long a DOS form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // The first two folders exist already; mkdir then fails and the result is ignored.
    mkdir(c.base.c_str(), 0755);
    setenv("TMPDIR", c.base.c_str(), 1);
    std::string folder = MakePrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // The last case shows the bound at work: "C:\" and 70 letters make 73 characters before the
    // private folder's own name is added, so it has to get a drive letter.
    EXPECT_LE(folder.size(), 61u);
    // The final backslash is cut off. For a folder with its own letter this leaves a bare "E:" or
    // the like, which stands for that drive's root.
    std::string host = HostPath(folder.substr(0, folder.size() - 1));
    EXPECT_EQ(host.rfind(RealPath(c.base) + "/mrq-", 0), 0u) << host;
    struct stat info;
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder with its own letter is just letter, colon and backslash, three characters; one
    // reached through drive D is longer.
    EXPECT_EQ(folder.size() == 3, c.ownLetter) << folder;
    DosHandle handle;
    // The file is closed but left in place, so the removal has to delete contents as well as the
    // folder.
    ASSERT_EQ(DosCreate(folder + "picture.tmp", &handle, true), DosOk);
    ASSERT_EQ(DosClose(handle), DosOk);
    RemovePrivateTempFolder();
    EXPECT_FALSE(HostFileExists(host));
    EXPECT_EQ(Machine().drives.size(), 2u);  // the letter it was given is gone
  }
  if (savedBase != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// Started in a folder that no drive holds, the player would read relative
// names from the drive's root: it ends before anything else instead.
TEST_F(DosFile, PlayerStartedOutsideEveryDriveEndsWithExitCodeTwo) {
  const std::string outside = scratch.File("outside");
  mkdir(outside.c_str(), 0755);
  mkdir((root + "/drive").c_str(), 0755);
  WriteHostFile(root + "/drive/show.mrq", std::string(89, '\0'));
  // A show.mrq lies in both the drive's root and the starting folder, so a player that went on
  // would find one, and the exit code cannot come from a missing file.
  WriteHostFile(outside + "/show.mrq", std::string(89, '\0'));
  // The child gets its own drive C, root/drive, through the environment; the starting folder is
  // beside it and so outside.
  ProgramRun run = RunProgram("mrq", {"show.mrq"}, {{"MRQ_DRIVE_C", root + "/drive"}, {"MRQ_CLOCK", "virtual"}}, outside);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("mrq: the current folder " + RealPath(outside) + " lies outside every DOS drive; set MRQ_DRIVE_C"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(DosFile, ByteFilesReadWriteSeekAndTruncate) {
  DosHandle handle;
  ASSERT_EQ(DosCreate("C:\\SHOW\\DATA.BIN", &handle), DosOk);
  uint32_t done = 0;
  ASSERT_EQ(DosWrite(handle, "0123456789", 10, &done), DosOk);
  EXPECT_EQ(done, 10u);
  uint32_t position = 0, size = 0;
  EXPECT_EQ(DosTell(handle, &position), DosOk);
  EXPECT_EQ(position, 10u);
  EXPECT_EQ(DosSeek(handle, 4), DosOk);
  char buffer[16] = {};
  EXPECT_EQ(DosRead(handle, buffer, 3, &done), DosOk);
  EXPECT_EQ(std::string(buffer, done), "456");
  // Cuts the file at the current position: the seek to 4 and the read of 3 bytes leave it at 7, so
  // "789" goes.
  EXPECT_EQ(DosTruncate(handle), DosOk);
  EXPECT_EQ(DosFileSize(handle, &size), DosOk);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(DosRead(handle, buffer, 5, &done), DosOk);  // at the end: nothing comes
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(DosSeek(handle, 5), DosOk);
  EXPECT_EQ(DosRead(handle, buffer, 5, &done), DosOk);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(DosSeek(handle, 5), DosOk);
  // From position 5 of 7 just two bytes are left. The read above reported that through its count
  // and succeeded; without a count the shortfall must become an error.
  EXPECT_EQ(DosRead(handle, buffer, 5, nullptr), DosReadPastEnd);  // no count: a short read fails
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(ReadHostFile(root + "/Show/DATA.BIN"), "0123456");
  // Creating again empties the file.
  ASSERT_EQ(DosCreate("c:\\show\\data.bin", &handle), DosOk);
  EXPECT_EQ(DosFileSize(handle, &size), DosOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(DosDelete("C:\\Show\\Data.Bin"), DosOk);
  EXPECT_FALSE(HostFileExists(root + "/Show/DATA.BIN"));
}

TEST_F(DosFile, FailuresGiveDosErrorNumbers) {
  // Starts with a value that is not NoDosHandle, so the check below proves that a failed open
  // overwrites it.
  DosHandle handle = 12345;
  EXPECT_EQ(DosOpen("C:\\SHOW\\MISSING.PCX", DosOpenMode::Read, &handle), DosFileNotFound);
  EXPECT_EQ(handle, NoDosHandle);
  EXPECT_EQ(DosOpen("C:\\NODIR\\A.PCX", DosOpenMode::Read, &handle), DosPathNotFound);
  // A file used as a folder gives the same error as a missing folder; "file not found" means that
  // the folder exists and the last name does not.
  EXPECT_EQ(DosOpen("C:\\SHOW\\PREZ1.MRQ\\A.PCX", DosOpenMode::Read, &handle), DosPathNotFound);
  EXPECT_EQ(DosOpen("Q:\\A.PCX", DosOpenMode::Read, &handle), DosPathNotFound);
  EXPECT_EQ(DosOpen("C:\\SHOW", DosOpenMode::Read, &handle), DosAccessDenied);  // a directory
  // Unlike C:\SHOW, a drive's root has no last name to open, so the path itself is at fault.
  EXPECT_EQ(DosOpen("C:\\", DosOpenMode::Read, &handle), DosPathNotFound);
  EXPECT_EQ(DosCreate("C:\\NODIR\\NEW.TMP", &handle), DosPathNotFound);
  EXPECT_EQ(DosCreate("C:\\SHOW\\PICS", &handle), DosAccessDenied);
  EXPECT_EQ(DosDelete("C:\\SHOW\\MISSING.PCX"), DosFileNotFound);
  EXPECT_EQ(DosDelete("C:\\NODIR\\MISSING.PCX"), DosPathNotFound);
  EXPECT_EQ(DosDelete("C:\\SHOW\\PICS"), DosAccessDenied);
  EXPECT_EQ(DosMakeDirectory("C:\\SHOW"), DosAccessDenied);
  EXPECT_EQ(DosMakeDirectory("C:\\NODIR\\SUB"), DosPathNotFound);
  EXPECT_EQ(DosMakeDirectory("C:\\SHOW\\TEMP"), DosOk);
  EXPECT_TRUE(HostFileExists(root + "/Show/TEMP"));
  uint32_t done = 0, size = 0;
  char buffer[4];
  // Two errors are kept apart: NoDosHandle means a file that is not open, while numbers never
  // given out, negative ones and closed handles are invalid.
  EXPECT_EQ(DosClose(NoDosHandle), DosFileNotOpen);
  EXPECT_EQ(DosRead(NoDosHandle, buffer, 4, &done), DosFileNotOpen);
  EXPECT_EQ(DosRead(77, buffer, 4, &done), DosInvalidHandle);
  EXPECT_EQ(DosWrite(3, buffer, 4, &done), DosInvalidHandle);
  EXPECT_EQ(DosFileSize(-5, &size), DosInvalidHandle);
  ASSERT_EQ(DosOpen("C:\\SHOW\\PREZ1.MRQ", DosOpenMode::Read, &handle), DosOk);
  EXPECT_EQ(DosWrite(handle, "x", 1, &done), DosAccessDenied);  // opened for reading
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(DosClose(handle), DosInvalidHandle);  // closed already
  EXPECT_EQ(ReadHostFile(root + "/Show/Prez1.MRQ"), "slides");
}

TEST_F(DosFile, OpenForWritingKeepsTheContents) {
  DosHandle handle;
  ASSERT_EQ(DosOpen("C:\\SHOW\\PREZ1.MRQ", DosOpenMode::Write, &handle), DosOk);
  uint32_t done = 0;
  char buffer[4];
  // Opening neither empties the file nor moves to its end, so two bytes overlay the first two of
  // "slides".
  EXPECT_EQ(DosWrite(handle, "SL", 2, &done), DosOk);
  EXPECT_EQ(DosRead(handle, buffer, 1, &done), DosAccessDenied);  // opened for writing
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/Show/Prez1.MRQ"), "SLides");
}

TEST_F(DosFile, TemporaryFilesArePrivateAndNeverFollowALink) {
  WriteHostFile(root + "/target", "precious");
  ASSERT_EQ(symlink((root + "/target").c_str(), (root + "/picture.tmp").c_str()), 0);
  DosHandle handle;
  // The last argument, true, asks for a temporary file: the link at its name is refused instead of
  // followed, which would have emptied the target.
  EXPECT_EQ(DosCreate("C:\\PICTURE.TMP", &handle, true), DosAccessDenied);
  EXPECT_EQ(handle, NoDosHandle);
  EXPECT_EQ(DosOpen("C:\\PICTURE.TMP", DosOpenMode::ReadWrite, &handle, true), DosAccessDenied);
  EXPECT_EQ(ReadHostFile(root + "/target"), "precious");
  // An ordinary file does follow the link.
  ASSERT_EQ(DosOpen("C:\\PICTURE.TMP", DosOpenMode::Read, &handle), DosOk);
  DosClose(handle);

  struct stat info;
  ASSERT_EQ(DosCreate("C:\\RESTORE.TMP", &handle, true), DosOk);
  DosClose(handle);
  ASSERT_EQ(stat((root + "/RESTORE.TMP").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // One left behind by an earlier run, readable by others, is made private.
  WriteHostFile(root + "/old.tmp", "old");
  // Sets the mode exactly, since the one a new file gets depends on the umask.
  chmod((root + "/old.tmp").c_str(), 0644);
  ASSERT_EQ(DosCreate("C:\\OLD.TMP", &handle, true), DosOk);
  DosClose(handle);
  ASSERT_EQ(stat((root + "/old.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadHostFile(root + "/old.tmp"), "");
}

// A temporary file that another user owns (planted in a shared folder) is
// neither used nor emptied, and its lock names the owner.
TEST_F(DosFile, TemporaryFilesOfAnotherUserAreRefusedUntouched) {
  // Root and mode 0666 would both let the open through, so the refusals below have to come from
  // comparing owners.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const uid_t nobody = 65534;
  for (const char* name : {"picture.tmp", "restore.tmp"}) {
    SCOPED_TRACE(name);
    const std::string host = root + "/" + name;
    WriteHostFile(host, "theirs");
    ASSERT_EQ(chmod(host.c_str(), 0666), 0);
    ASSERT_EQ(chown(host.c_str(), nobody, nobody), 0);
    DosHandle handle;
    EXPECT_EQ(DosCreate(std::string("C:\\") + name, &handle, true), DosAccessDenied);
    EXPECT_EQ(handle, NoDosHandle);
    EXPECT_EQ(DosOpen(std::string("C:\\") + name, DosOpenMode::ReadWrite, &handle, true), DosAccessDenied);
    std::string owner;
    EXPECT_EQ(LockTemporaryFile(std::string("C:\\") + name, &owner), LockResult::NotOwned);
    EXPECT_NE(owner.find("uid 65534"), std::string::npos) << owner;
    struct stat info;
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    // The owner must be checked before the file is made private or emptied; the wrong order would
    // show here as mode 0600 or in the contents below.
    EXPECT_EQ(info.st_mode & 0777, 0666u) << "left as it was";
    EXPECT_EQ(ReadHostFile(host), "theirs");
  }
  // A link of another user in the place of the file names its owner too.
  ASSERT_EQ(symlink("/nowhere", (root + "/link.tmp").c_str()), 0);
  // lchown changes the link itself; chown would follow it to a target that does not exist and
  // fail.
  ASSERT_EQ(lchown((root + "/link.tmp").c_str(), nobody, nobody), 0);
  std::string owner;
  EXPECT_EQ(LockTemporaryFile("C:\\LINK.TMP", &owner), LockResult::NotOwned);
  // This user's own file is locked, and a second lock is refused.
  EXPECT_EQ(LockTemporaryFile("C:\\MINE.TMP", &owner), LockResult::Locked);
  // The refusal holds even within the process that has the first lock.
  EXPECT_EQ(LockTemporaryFile("C:\\MINE.TMP", &owner), LockResult::HeldElsewhere);
}

TEST_F(DosFile, SpecialFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((root + "/pipe.pcx").c_str(), 0600), 0);
  DosHandle handle;
  // A plain open of a pipe for reading waits until someone opens it for writing, so a mistake here
  // shows as a test that hangs.
  EXPECT_EQ(DosOpen("C:\\PIPE.PCX", DosOpenMode::Read, &handle), DosAccessDenied);
}

TEST_F(DosFile, FaultSeamMakesCreatesOrWritesFail) {
  DosHandle handle;
  // Starts at 99 so that the later check for 0 proves the failing write sets the count.
  uint32_t done = 99;
  SetDosFault(DosFault::CreateFails);
  EXPECT_EQ(DosCreate("C:\\NEW.TMP", &handle, true), DosAccessDenied);
  EXPECT_FALSE(HostFileExists(root + "/NEW.TMP"));
  EXPECT_EQ(DosMakeDirectory("C:\\TEMP"), DosAccessDenied);
  EXPECT_EQ(ReadAll("C:\\SHOW\\PREZ1.MRQ"), "slides");  // reading still works

  SetDosFault(DosFault::WriteFails);
  // This fault lets the create through and stops the write, so an empty file remains. Free space
  // stays above zero, which sets it apart from DiskFull.
  ASSERT_EQ(DosCreate("C:\\NEW.TMP", &handle, true), DosOk);
  EXPECT_EQ(DosWrite(handle, "abc", 3, &done), DosWriteFailed);
  EXPECT_EQ(done, 0u);
  EXPECT_GT(DosDiskFree(3), 0);
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/NEW.TMP"), "");

  SetDosFault(DosFault::DiskFull);
  EXPECT_EQ(DosDiskFree(3), 0);
  ASSERT_EQ(DosOpen("C:\\NEW.TMP", DosOpenMode::Write, &handle), DosOk);
  EXPECT_EQ(DosWrite(handle, "abc", 3, &done), DosWriteFailed);
  DosClose(handle);

  SetDosFault(DosFault::None);
  ASSERT_EQ(DosOpen("C:\\NEW.TMP", DosOpenMode::Write, &handle), DosOk);
  EXPECT_EQ(DosWrite(handle, "abc", 3, &done), DosOk);
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/NEW.TMP"), "abc");
}

TEST_F(DosFile, SizeLimitWritesWhatFitsAndFailsTheRest) {
  DosHandle handle;
  uint32_t done = 99;
  SetDosFileSizeLimit(5);
  ASSERT_EQ(DosCreate("C:\\NEW.TMP", &handle, true), DosOk);
  EXPECT_EQ(DosWrite(handle, "abc", 3, &done), DosOk);
  // The limit of 5 leaves room for two bytes after "abc", so "de" is written and counted although
  // the call fails. The file is now full, and the next write stores nothing.
  EXPECT_EQ(DosWrite(handle, "defg", 4, &done), DosWriteFailed);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(DosWrite(handle, "h", 1, &done), DosWriteFailed);
  EXPECT_EQ(done, 0u);
  // Below the limit again, writes work.
  ASSERT_EQ(DosSeek(handle, 1), DosOk);
  EXPECT_EQ(DosWrite(handle, "XY", 2, &done), DosOk);
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/NEW.TMP"), "aXYde");

  SetDosFileSizeLimit(0);
  ASSERT_EQ(DosOpen("C:\\NEW.TMP", DosOpenMode::Write, &handle), DosOk);
  // Opening starts at position 0, so appending needs this seek to the end of the five bytes.
  ASSERT_EQ(DosSeek(handle, 5), DosOk);
  EXPECT_EQ(DosWrite(handle, "fgh", 3, &done), DosOk);
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/NEW.TMP"), "aXYdefgh");
}

TEST_F(DosFile, RenameReplacesTheTargetInOneStepAndFlushReachesTheDisk) {
  DosHandle handle;
  uint32_t done = 0;
  ASSERT_EQ(DosCreate("C:\\SHOW\\PREZ1.NEW", &handle), DosOk);
  EXPECT_EQ(DosWrite(handle, "new slides", 10, &done), DosOk);
  EXPECT_EQ(DosFlush(handle), DosOk);
  DosClose(handle);
  EXPECT_EQ(DosFlush(handle), DosInvalidHandle);
  EXPECT_EQ(DosFlush(NoDosHandle), DosFileNotOpen);
  // The target is found ignoring case and replaced under its host name.
  EXPECT_EQ(DosRename("C:\\SHOW\\PREZ1.NEW", "c:\\show\\prez1.mrq"), DosOk);
  EXPECT_EQ(ReadHostFile(root + "/Show/Prez1.MRQ"), "new slides");
  EXPECT_FALSE(HostFileExists(root + "/Show/PREZ1.NEW"));
  // A new name is made as written, in the folder found ignoring case.
  EXPECT_EQ(DosRename("C:\\SHOW\\PREZ1.MRQ", "C:\\SHOW\\PICS\\Moved.mrq"), DosOk);
  EXPECT_EQ(ReadHostFile(root + "/Show/Pics/Moved.mrq"), "new slides");

  struct Case {
    const char* from;
    const char* to;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\SHOW\\NONE.MRQ", "C:\\SHOW\\X.MRQ", DosFileNotFound},
      {"C:\\NOWHERE\\A.MRQ", "C:\\SHOW\\X.MRQ", DosPathNotFound},
      {"C:\\SHOW\\PICS\\A.PCX", "C:\\NOWHERE\\A.PCX", DosPathNotFound},
      {"C:\\SHOW\\PICS", "C:\\PICS2", DosAccessDenied},
      {"C:\\SHOW\\PICS\\A.PCX", "C:\\DEE", DosAccessDenied},
      {"Q:\\A.PCX", "C:\\B.PCX", DosPathNotFound},
  };
  // A folder is refused both as the source (PICS) and as the target (DEE), and an unknown drive
  // counts as a missing path, as it does for DosOpen.
  for (const Case& c : cases) EXPECT_EQ(DosRename(c.from, c.to), c.error) << c.from << " -> " << c.to;
  EXPECT_EQ(ReadHostFile(root + "/Show/Pics/a.pcx"), "picture");

  // The fault seam refuses renames and flushes as a write-protected disk does.
  ASSERT_EQ(DosOpen("C:\\SHOW\\PICS\\A.PCX", DosOpenMode::ReadWrite, &handle), DosOk);
  SetDosFault(DosFault::WriteFails);
  EXPECT_EQ(DosFlush(handle), DosWriteFailed);
  // Both faults refuse a rename: it changes the folder as a create does, and the disk as a write
  // does.
  EXPECT_EQ(DosRename("C:\\SHOW\\PICS\\A.PCX", "C:\\SHOW\\PICS\\B.PCX"), DosAccessDenied);
  SetDosFault(DosFault::CreateFails);
  EXPECT_EQ(DosRename("C:\\SHOW\\PICS\\A.PCX", "C:\\SHOW\\PICS\\B.PCX"), DosAccessDenied);
  SetDosFault(DosFault::None);
  DosClose(handle);
  EXPECT_EQ(ReadHostFile(root + "/Show/Pics/a.pcx"), "picture");
}

TEST_F(DosFile, FreeSpaceOfEachDrive) {
  EXPECT_GT(DosDiskFree(3), 0);   // C
  EXPECT_GT(DosDiskFree(4), 0);   // D
  // Drive 0 is the current drive, C; other programs may write meanwhile.
  EXPECT_NEAR(static_cast<double>(DosDiskFree(0)), static_cast<double>(DosDiskFree(3)), 256.0 * 1024 * 1024);
  // Drives count from 1 for A, so 27 lies past Z. The answer -1 means no such drive, while a full
  // disk gives 0.
  EXPECT_EQ(DosDiskFree(1), -1);  // A is not there
  EXPECT_EQ(DosDiskFree(27), -1);
  EXPECT_EQ(DosDiskFree(200), -1);
}

TEST_F(DosFile, TooManyOpenFiles) {
  std::vector<DosHandle> handles;
  uint16_t result = DosOk;
  // The cap of 1000 ends the loop should the open never be refused; the check for DosTooManyFiles
  // then fails instead.
  while (result == DosOk && handles.size() < 1000) {
    DosHandle handle;
    result = DosOpen("C:\\SHOW\\PREZ1.MRQ", DosOpenMode::Read, &handle);
    if (result == DosOk) handles.push_back(handle);
  }
  EXPECT_EQ(result, DosTooManyFiles);
  EXPECT_GE(handles.size(), 15u);
  // The handles have to be given back, or the tests that follow in this process would find none
  // free.
  for (DosHandle handle : handles) EXPECT_EQ(DosClose(handle), DosOk);
}

}  // namespace
