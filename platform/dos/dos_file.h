// DOS file and directory services of the emulated PC: DOS paths with drive
// letters mapped onto host folders, case-insensitive lookup, DOS error numbers.
#pragma once

#include <cstdint>
#include <string>

// DOS error numbers as the file services report them (0 = success).
enum DosError : uint16_t {
  DosOk = 0,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosInvalidDrive = 15,
  DosReadPastEnd = 100,
  DosWriteFailed = 101,
  DosFileNotOpen = 103,
};

using DosHandle = int;            // -1: no file
constexpr DosHandle NoDosHandle = -1;

enum class DosOpenMode { Read, Write, ReadWrite };

// All path strings are DOS paths in the Kamenicky code page, for example
// "C:\\SHOW\\PREZ1.MRQ", "picture.tmp" or "..\\A.PCX"; '/' is accepted too.

// Host path for a DOS path: the drive's folder, then each component found
// ignoring case when it does not exist as written. ".." stops at the drive's
// root. Empty on an unknown drive or a name with control characters.
std::string HostPath(const std::string& dosPath);

// DOS form of a host path, through the drive whose folder is its longest prefix.
// Empty when no drive holds it.
std::string DosPathOfHost(const std::string& hostPath);

// Creates (or truncates) a file for reading and writing. A temporary file is
// made with mode 0600 and never through a symbolic link (that gives
// DosAccessDenied). Only regular files open; others give DosAccessDenied.
// Closing or using NoDosHandle gives DosFileNotOpen, any other handle that is
// not open DosInvalidHandle.
uint16_t DosCreate(const std::string& dosPath, DosHandle* handle, bool temporary = false);
uint16_t DosOpen(const std::string& dosPath, DosOpenMode mode, DosHandle* handle, bool temporary = false);
uint16_t DosClose(DosHandle handle);
uint16_t DosSeek(DosHandle handle, uint32_t position);
uint16_t DosTell(DosHandle handle, uint32_t* position);
// Reads up to count bytes; *done tells how many came (0 at the end of the file).
// Without done (nullptr) fewer bytes than count give DosReadPastEnd.
uint16_t DosRead(DosHandle handle, void* buffer, uint32_t count, uint32_t* done);
// Writes count bytes; a short write (disk full) gives DosWriteFailed.
uint16_t DosWrite(DosHandle handle, const void* buffer, uint32_t count, uint32_t* done);
uint16_t DosTruncate(DosHandle handle);  // at the current position
uint16_t DosFileSize(DosHandle handle, uint32_t* size);
uint16_t DosDelete(const std::string& dosPath);
// Gives the file the new name, replacing a file of that name in one step (a
// reader sees the old file or the new one, never neither). A folder as
// either name gives DosAccessDenied, as do the fault seam's CreateFails and
// DiskFull.
uint16_t DosRename(const std::string& fromDosPath, const std::string& toDosPath);
// Writes what the file holds through to the disk; DosWriteFailed when the
// disk refuses it, as under the fault seam's WriteFails and DiskFull.
uint16_t DosFlush(DosHandle handle);

// Which step of a DosReplaceFile failed. PartlyRewritten: a file with several
// hard links, rewritten in place, was left part new (the whole new content is
// kept in the fresh file beside it); after every other step the file is as it
// was.
enum class DosReplaceStep { Create, Write, Replace, PartlyRewritten };

// The bytes as the whole new content of the file at the DOS path, put in its
// place in one step (platform/dos/file_replace.h): a fresh file made new and
// exclusive beside it, the old file's mode, owner, group and links kept, a
// symbolic link followed to its target. DosOk, or the error with *failed
// telling the step. The fault seam applies:
// CreateFails fails the create (DosAccessDenied), WriteFails and DiskFull the
// write (DosWriteFailed). A full disk and a file-size limit give
// DosWriteFailed; a device or a folder at the path DosAccessDenied.
// A program's own file (ownFile) is never taken through a link: the fresh
// file takes the name.
uint16_t DosReplaceFile(const std::string& dosPath, const std::string& bytes, DosReplaceStep* failed,
                        bool ownFile = false);

// Current directory with drive and without a trailing backslash ("C:\\SHOW").
std::string DosCurrentDirectory();
uint16_t DosChangeDirectory(const std::string& dosPath);  // may change the drive too
uint16_t DosMakeDirectory(const std::string& dosPath);

// Free bytes on a drive (0 = the current one, 1 = A, 3 = C), -1 for a drive
// that is not there.
int64_t DosDiskFree(uint8_t drive);

// Test seam: makes creates or writes fail as on a full or write-protected disk.
// CreateFails: DosCreate and DosMakeDirectory give DosAccessDenied.
// WriteFails: every DosWrite gives DosWriteFailed and writes nothing.
// DiskFull: as WriteFails, and DosDiskFree reports 0 bytes.
// Under each of them DosRename gives DosAccessDenied and DosFlush (with
// WriteFails and DiskFull) DosWriteFailed.
enum class DosFault { None, CreateFails, WriteFails, DiskFull };
void SetDosFault(DosFault fault);

// Test seam: a write that would make a file longer than bytes writes the
// part that fits and gives DosWriteFailed, as a full disk does; 0 (the
// start-up value) sets no limit. It keeps the overflow file of a huge
// picture small where many loads must run quickly (the fuzz targets).
void SetDosFileSizeLimit(uint32_t bytes);

// Start-up step: drives from the machine settings, the current directory
// from the host's (in DOS form; C:\\ when the host's has no DOS form).
void StartDosFiles();

// The host's current folder when no drive holds it (MRQ_DRIVE_C set to
// another folder), empty when it has a DOS form. Relative DOS names cannot
// mean anything then.
std::string CurrentFolderOutsideDrives();

// For a program that takes relative names: when the current folder lies
// outside every drive, prints one line naming the folder and the variable to
// set, and exits with code 2.
void RequireCurrentFolderOnDrive();

// A DOS path for messages, with the host file it stands for, since the drive
// letters are the emulated PC's own: "T:\\picture.tmp (/run/user/1000/mrq/
// run-x/picture.tmp)". The path alone when no host file can be named.
std::string DosPathWithHost(const std::string& dosPath);

// A private folder for a program's own temporary files: a new host folder
// of mode 0700 under TMPDIR (else /tmp), reachable through a drive (a free
// letter is given to it when none reaches it, or when its DOS form would be
// long or hold a blank). Returns its DOS path with a trailing backslash,
// empty when it cannot be made. One at a time.
std::string MakePrivateTempFolder();
// Removes that folder with the files in it; nothing when there is none.
void RemovePrivateTempFolder();
