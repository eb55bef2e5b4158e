#include "platform/dos/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/machine_config.h"

namespace {

constexpr int FirstHandle = 5;  // 0 to 4 are the standard devices on DOS
constexpr int MaxOpenFiles = 50;

// An open file. Its position is kept here and every transfer names it, so
// that a seek costs no system call; the descriptor is never shared.
struct OpenFile {
  int descriptor = -1;  // -1 when the handle is free
  off_t position = 0;
};

struct FileState {
  std::string outsideFolder;  // the host's current folder when no drive holds it
  char currentDrive = 'C';
  std::map<char, std::vector<std::string>> currentDirectories;  // per drive, Kamenicky components
  std::vector<OpenFile> descriptors;  // handle - FirstHandle -> host file
  DosFault fault = DosFault::None;
  uint32_t sizeLimit = 0;  // bytes a file may hold, 0 = no limit
};

FileState* files = nullptr;
std::string privateTempFolder;  // host path, empty when none was made
char privateTempDrive = 0;      // the letter given to it, 0 when a drive held it already

FileState& Files() {
  if (files == nullptr) files = new FileState;
  return *files;
}

// A DOS path taken apart: its drive and the components from the drive's
// root, with "." and ".." already applied.
struct DosPath {
  char drive = 0;
  std::vector<std::string> components;
};

const std::string* DriveFolder(char drive) {
  auto found = Machine().drives.find(drive);
  return found == Machine().drives.end() ? nullptr : &found->second;
}

char UpperDrive(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

bool ValidComponent(const std::string& component) {
  return std::none_of(component.begin(), component.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// False for an unknown drive or a name with control characters.
bool ParseDosPath(const std::string& text, DosPath* path) {
  FileState& state = Files();
  size_t at = 0;
  path->drive = state.currentDrive;
  if (text.size() >= 2 && text[1] == ':') {
    path->drive = UpperDrive(text[0]);
    at = 2;
  }
  if (DriveFolder(path->drive) == nullptr) return false;
  path->components.clear();
  if (at >= text.size() || (text[at] != '\\' && text[at] != '/')) {
    path->components = state.currentDirectories[path->drive];
  }
  while (at <= text.size()) {
    size_t end = text.find_first_of("\\/", at);
    if (end == std::string::npos) end = text.size();
    std::string component = text.substr(at, end - at);
    at = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // Above the root DOS stays at the root; so does a path here, so that
      // no DOS path reaches outside its drive's folder.
      if (!path->components.empty()) path->components.pop_back();
      continue;
    }
    if (!ValidComponent(component)) return false;
    path->components.push_back(component);
  }
  return true;
}

std::string FoldCase(const std::string& kamenicky) {
  std::string folded = kamenicky;
  for (char& c : folded) c = static_cast<char>(KamenickyUpperCase(static_cast<unsigned char>(c)));
  return folded;
}

// The host name of a component in a host folder: as written when that
// exists, otherwise the entry that matches it ignoring case (the first one
// in byte order when several do), otherwise as written.
std::string FindEntry(const std::string& folder, const std::string& component) {
  std::string written = KamenickyToUtf8(component);
  struct stat info;
  if (lstat((folder + "/" + written).c_str(), &info) == 0) return written;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return written;
  std::string wanted = FoldCase(component);
  std::string best;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    std::string dosName = Utf8ToKamenicky(name);
    // Names that have no Kamenicky form cannot be meant by a DOS name.
    if (KamenickyToUtf8(dosName) != name || FoldCase(dosName) != wanted) continue;
    if (best.empty() || name < best) best = name;
  }
  closedir(directory);
  return best.empty() ? written : best;
}

std::string JoinHost(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Host path of a parsed DOS path; the components are replaced by the names
// found on the host.
std::string HostOf(DosPath* path) {
  std::string host = *DriveFolder(path->drive);
  for (std::string& component : path->components) {
    std::string name = FindEntry(host, component);
    component = Utf8ToKamenicky(name);
    host = JoinHost(host, name);
  }
  return host;
}

// Host path of a parsed DOS path with every component as written.
std::string WrittenHostOf(const DosPath& path) {
  std::string host = *DriveFolder(path.drive);
  for (const std::string& component : path.components) host = JoinHost(host, KamenickyToUtf8(component));
  return host;
}

bool IsFolder(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

// DOS error number of a failed host call on a path.
uint16_t ErrorOf(int error, const std::string& host) {
  switch (error) {
    case ENOENT:
      return IsFolder(ParentOf(host)) ? DosFileNotFound : DosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return DosPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosTooManyFiles;
    default:
      return DosAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ELOOP, EEXIST ...
  }
}

OpenFile* Descriptor(DosHandle handle) {
  FileState& state = Files();
  size_t slot = static_cast<size_t>(handle - FirstHandle);
  if (handle < FirstHandle || slot >= state.descriptors.size() || state.descriptors[slot].descriptor < 0) {
    return nullptr;
  }
  return &state.descriptors[slot];
}

uint16_t HandleError(DosHandle handle) { return handle == NoDosHandle ? DosFileNotOpen : DosInvalidHandle; }

uint16_t OpenHost(const std::string& dosPath, int flags, mode_t mode, bool temporary, DosHandle* handle) {
  *handle = NoDosHandle;
  FileState& state = Files();
  DosPath path;
  if (!ParseDosPath(dosPath, &path) || path.components.empty()) return DosPathNotFound;
  size_t slot = 0;
  while (slot < state.descriptors.size() && state.descriptors[slot].descriptor >= 0) ++slot;
  if (slot >= MaxOpenFiles) return DosTooManyFiles;
  // A temporary file may lie in a shared folder: never through a link. No
  // file is opened in blocking mode, so that a FIFO cannot hang the program.
  flags |= O_CLOEXEC | O_NONBLOCK | (temporary ? O_NOFOLLOW : 0);
  // A temporary file is emptied only once it is known to be this user's own.
  const bool truncate = temporary && (flags & O_TRUNC) != 0;
  if (truncate) flags &= ~O_TRUNC;
  // A path that exists as written is the one the case-insensitive lookup
  // would find, so it is tried first (without creating anything); only when
  // that fails are the folders searched.
  std::string host = WrittenHostOf(path);
  int descriptor = open(host.c_str(), flags & ~O_CREAT);
  if (descriptor < 0) {
    host = HostOf(&path);
    descriptor = open(host.c_str(), flags, mode);
    if (descriptor < 0) return ErrorOf(errno, host);
  }
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return DosAccessDenied;
  }
  // A temporary file is private: one of another user (planted in a shared
  // folder) is never used, nor one whose mode cannot be made 0600.
  if (temporary && (info.st_uid != geteuid() ||
                    ((info.st_mode & 07777) != 0600 && fchmod(descriptor, 0600) != 0))) {
    close(descriptor);
    return DosAccessDenied;
  }
  if (truncate && ftruncate(descriptor, 0) != 0) {
    close(descriptor);
    return DosAccessDenied;
  }
  // F_SETFL takes only the status flags: the file stays as opened, blocking.
  fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  if (slot == state.descriptors.size()) state.descriptors.emplace_back();
  state.descriptors[slot] = {descriptor, 0};
  *handle = static_cast<DosHandle>(slot) + FirstHandle;
  return DosOk;
}

std::string DosForm(char drive, const std::vector<std::string>& components) {
  std::string text = {drive, ':', '\\'};
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) text += '\\';
    text += components[i];
  }
  return text;
}

}  // namespace

std::string HostPath(const std::string& dosPath) {
  DosPath path;
  if (!ParseDosPath(dosPath, &path)) return {};
  return HostOf(&path);
}

std::string DosPathOfHost(const std::string& hostPath) {
  std::string absolute = hostPath;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    absolute = JoinHost(cwd, absolute);
  }
  // Taken apart lexically: ".." of a host path is the host's parent folder.
  std::vector<std::string> parts;
  size_t at = 1;
  while (at <= absolute.size()) {
    size_t end = absolute.find('/', at);
    if (end == std::string::npos) end = absolute.size();
    std::string part = absolute.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  char bestDrive = 0;
  size_t bestDepth = 0;
  for (const auto& [drive, folder] : Machine().drives) {
    std::vector<std::string> folderParts;
    size_t from = 1;
    while (from < folder.size()) {
      size_t end = folder.find('/', from);
      if (end == std::string::npos) end = folder.size();
      folderParts.push_back(folder.substr(from, end - from));
      from = end + 1;
    }
    if (folderParts.size() > parts.size() || !std::equal(folderParts.begin(), folderParts.end(), parts.begin())) {
      continue;
    }
    if (bestDrive == 0 || folderParts.size() > bestDepth) {
      bestDrive = drive;
      bestDepth = folderParts.size();
    }
  }
  if (bestDrive == 0) return {};
  std::vector<std::string> components;
  for (size_t i = bestDepth; i < parts.size(); ++i) components.push_back(Utf8ToKamenicky(parts[i]));
  return DosForm(bestDrive, components);
}

uint16_t DosCreate(const std::string& dosPath, DosHandle* handle, bool temporary) {
  if (Files().fault == DosFault::CreateFails) {
    *handle = NoDosHandle;
    return DosAccessDenied;
  }
  return OpenHost(dosPath, O_RDWR | O_CREAT | O_TRUNC, temporary ? 0600 : 0666, temporary, handle);
}

uint16_t DosOpen(const std::string& dosPath, DosOpenMode mode, DosHandle* handle, bool temporary) {
  int flags = mode == DosOpenMode::Read ? O_RDONLY : mode == DosOpenMode::Write ? O_WRONLY : O_RDWR;
  return OpenHost(dosPath, flags, 0, temporary, handle);
}

uint16_t DosClose(DosHandle handle) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  int result = close(file->descriptor);
  file->descriptor = -1;
  return result == 0 ? DosOk : DosWriteFailed;
}

uint16_t DosSeek(DosHandle handle, uint32_t position) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  file->position = static_cast<off_t>(position);
  return DosOk;
}

uint16_t DosTell(DosHandle handle, uint32_t* position) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  *position = static_cast<uint32_t>(file->position);
  return DosOk;
}

uint16_t DosRead(DosHandle handle, void* buffer, uint32_t count, uint32_t* done) {
  uint32_t total = 0;
  if (done != nullptr) *done = 0;
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (total < count) {
    ssize_t got = pread(file->descriptor, bytes + total, count - total, file->position);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EBADF ? DosAccessDenied : DosReadPastEnd;
    if (got == 0) break;
    total += static_cast<uint32_t>(got);
    file->position += got;
    if (done != nullptr) *done = total;
  }
  // Without a count to report, a short read is an error, as a block read
  // without a result variable is.
  return done == nullptr && total < count ? DosReadPastEnd : DosOk;
}

uint16_t DosWrite(DosHandle handle, const void* buffer, uint32_t count, uint32_t* done) {
  uint32_t total = 0;
  if (done != nullptr) *done = 0;
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  if (Files().fault == DosFault::WriteFails || Files().fault == DosFault::DiskFull) {
    return count == 0 ? DosOk : DosWriteFailed;
  }
  // Under the size limit only the bytes that fit are written.
  const off_t limit = Files().sizeLimit;
  const uint32_t fits =
      limit == 0 ? count : static_cast<uint32_t>(std::clamp<off_t>(limit - file->position, 0, count));
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (total < fits) {
    ssize_t put = pwrite(file->descriptor, bytes + total, fits - total, file->position);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EBADF) return DosAccessDenied;
    if (put <= 0) return DosWriteFailed;
    total += static_cast<uint32_t>(put);
    file->position += put;
    if (done != nullptr) *done = total;
  }
  return total < count ? DosWriteFailed : DosOk;
}

uint16_t DosTruncate(DosHandle handle) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  if (ftruncate(file->descriptor, file->position) != 0) return DosAccessDenied;
  return DosOk;
}

uint16_t DosFileSize(DosHandle handle, uint32_t* size) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  struct stat info;
  if (fstat(file->descriptor, &info) != 0) return DosAccessDenied;
  // DOS sizes are 32-bit: a larger host file reports the largest, not its low bits.
  *size = info.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(info.st_size);
  return DosOk;
}

uint16_t DosDelete(const std::string& dosPath) {
  DosPath path;
  if (!ParseDosPath(dosPath, &path) || path.components.empty()) return DosPathNotFound;
  std::string host = HostOf(&path);
  struct stat info;
  if (lstat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return DosAccessDenied;
  return unlink(host.c_str()) == 0 ? uint16_t{DosOk} : ErrorOf(errno, host);
}

uint16_t DosRename(const std::string& fromDosPath, const std::string& toDosPath) {
  DosPath from, to;
  if (!ParseDosPath(fromDosPath, &from) || from.components.empty()) return DosPathNotFound;
  if (!ParseDosPath(toDosPath, &to) || to.components.empty()) return DosPathNotFound;
  if (Files().fault != DosFault::None) return DosAccessDenied;
  std::string fromHost = HostOf(&from);
  std::string toHost = HostOf(&to);
  struct stat info;
  if (lstat(fromHost.c_str(), &info) != 0) return ErrorOf(errno, fromHost);
  if (S_ISDIR(info.st_mode) || IsFolder(toHost)) return DosAccessDenied;
  return rename(fromHost.c_str(), toHost.c_str()) == 0 ? uint16_t{DosOk} : ErrorOf(errno, toHost);
}

uint16_t DosFlush(DosHandle handle) {
  OpenFile* file = Descriptor(handle);
  if (file == nullptr) return HandleError(handle);
  if (Files().fault == DosFault::WriteFails || Files().fault == DosFault::DiskFull) return DosWriteFailed;
  return fsync(file->descriptor) == 0 ? uint16_t{DosOk} : uint16_t{DosWriteFailed};
}

uint16_t DosReplaceFile(const std::string& dosPath, const std::string& bytes, DosReplaceStep* failed, bool ownFile) {
  *failed = DosReplaceStep::Create;
  const std::string host = HostPath(dosPath);
  if (host.empty()) return DosPathNotFound;
  if (Files().fault == DosFault::CreateFails) return DosAccessDenied;
  FileReplacement replacement;
  int error = BeginFileReplacement(host, &replacement, ownFile ? LinkHandling::ReplaceName : LinkHandling::Follow);
  if (error == EINVAL) return DosAccessDenied;  // a device
  if (error != 0) return ErrorOf(error, host);
  *failed = DosReplaceStep::Write;
  if (Files().fault == DosFault::WriteFails || Files().fault == DosFault::DiskFull) error = ENOSPC;
  if (error == 0) error = WriteReplacement(&replacement, bytes.data(), bytes.size());
  if (error != 0) {
    AbandonFileReplacement(&replacement);
    return DosWriteFailed;
  }
  error = FinishFileReplacement(&replacement);
  if (error == 0) return DosOk;
  *failed = replacement.temporary.empty() ? DosReplaceStep::Replace : DosReplaceStep::PartlyRewritten;
  if (!replacement.temporary.empty()) return DosWriteFailed;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO) return DosWriteFailed;
  return ErrorOf(error, host);
}

std::string DosCurrentDirectory() {
  FileState& state = Files();
  return DosForm(state.currentDrive, state.currentDirectories[state.currentDrive]);
}

uint16_t DosChangeDirectory(const std::string& dosPath) {
  DosPath path;
  if (dosPath.empty()) return DosPathNotFound;
  if (dosPath.size() >= 2 && dosPath[1] == ':' && DriveFolder(UpperDrive(dosPath[0])) == nullptr) {
    return DosInvalidDrive;
  }
  if (!ParseDosPath(dosPath, &path) || !IsFolder(HostOf(&path))) return DosPathNotFound;
  Files().currentDrive = path.drive;
  Files().currentDirectories[path.drive] = path.components;
  return DosOk;
}

uint16_t DosMakeDirectory(const std::string& dosPath) {
  DosPath path;
  if (!ParseDosPath(dosPath, &path) || path.components.empty()) return DosPathNotFound;
  if (Files().fault == DosFault::CreateFails) return DosAccessDenied;
  std::string host = HostOf(&path);
  return mkdir(host.c_str(), 0777) == 0 ? uint16_t{DosOk} : ErrorOf(errno, host);
}

int64_t DosDiskFree(uint8_t drive) {
  char letter = drive == 0 ? Files().currentDrive : static_cast<char>('A' + drive - 1);
  const std::string* folder = drive > 26 ? nullptr : DriveFolder(letter);
  if (folder == nullptr) return -1;
  if (Files().fault == DosFault::DiskFull) return 0;
  struct statvfs info;
  if (statvfs(folder->c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

void SetDosFault(DosFault fault) { Files().fault = fault; }

void SetDosFileSizeLimit(uint32_t bytes) { Files().sizeLimit = bytes; }

void StartDosFiles() {
  FileState& state = Files();
  for (const OpenFile& file : state.descriptors) {
    if (file.descriptor >= 0) close(file.descriptor);
  }
  state = FileState{};
  char cwd[PATH_MAX];
  bool known = getcwd(cwd, sizeof cwd) != nullptr;
  std::string current = known ? DosPathOfHost(cwd) : std::string();
  if (current.empty()) {
    state.outsideFolder = known ? cwd : "(unknown)";
    current = "C:\\";
  }
  DosChangeDirectory(current);
}

std::string CurrentFolderOutsideDrives() { return Files().outsideFolder; }

void RequireCurrentFolderOnDrive() {
  const std::string& folder = Files().outsideFolder;
  if (folder.empty()) return;
  std::fprintf(stderr,
               "%s: the current folder %s lies outside every DOS drive; set MRQ_DRIVE_C (or another "
               "MRQ_DRIVE_<L>) to a folder that holds it\n",
               ProgramName(), folder.c_str());
  std::exit(2);
}

std::string DosPathWithHost(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  return host.empty() ? dosPath : dosPath + " (" + Utf8ToKamenicky(host) + ")";
}

std::string MakePrivateTempFolder() {
  if (!privateTempFolder.empty()) return DosPathOfHost(privateTempFolder) + "\\";
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/mrq-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(pattern.c_str(), resolved) == nullptr) {
    rmdir(pattern.c_str());
    return {};
  }
  privateTempFolder = resolved;
  // The player's start-up keeps at most 67 characters of a temporary
  // directory and drops its blanks: a folder whose DOS form would not
  // survive that gets a letter of its own too.
  std::string reached = DosPathOfHost(privateTempFolder);
  if (reached.empty() || reached.size() > 60 || reached.find(' ') != std::string::npos) {
    for (char letter = 'Z'; letter > 'C'; --letter) {
      if (MutableMachine().drives.count(letter) == 0) {
        MutableMachine().drives[letter] = privateTempFolder;
        privateTempDrive = letter;
        break;
      }
    }
  }
  std::string dosPath = DosPathOfHost(privateTempFolder);
  if (dosPath.empty()) {
    RemovePrivateTempFolder();
    return {};
  }
  return dosPath.back() == '\\' ? dosPath : dosPath + "\\";
}

void RemovePrivateTempFolder() {
  if (privateTempFolder.empty()) return;
  // Only files are made in it, so one level is all there is.
  if (DIR* directory = opendir(privateTempFolder.c_str())) {
    while (dirent* entry = readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((privateTempFolder + "/" + name).c_str());
    }
    closedir(directory);
  }
  rmdir(privateTempFolder.c_str());
  privateTempFolder.clear();
  if (privateTempDrive != 0) MutableMachine().drives.erase(privateTempDrive);
  privateTempDrive = 0;
}
