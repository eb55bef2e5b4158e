/*
 * Turns the slide list into bytes, hands them to DosReplaceFile and words a failure for a message
 * box. It also tells whether a file changed behind the editor: a DiskSnapshot is taken first, and
 * DiskChangedSince later takes a second one and compares the two. Saving does not renew a
 * snapshot, so a caller that goes on comparing after its own save needs a fresh one.
 */
#include "editor/presentation_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/messages.h"
#include "player/base/slide_list.h"

namespace {

// The pieces are joined as UTF-8 and converted to Kamenicky once at the end, so step must come in
// as UTF-8 too. An error without a case of its own is shown by its number.
std::string Reason(const char* step, uint16_t error, bool unchanged) {
  std::string text;
  switch (error) {
    case DosPathNotFound: text = _("složka neexistuje"); break;
    case DosAccessDenied: text = _("přístup odepřen (složka jen pro čtení nebo chybí práva)"); break;
    case DosTooManyFiles: text = _("příliš mnoho otevřených souborů"); break;
    case DosWriteFailed: text = _("zápis selhal (plný disk?)"); break;
    default: text = _("chyba DOS ") + std::to_string(error); break;
  }
  return Utf8ToKamenicky(std::string(_("Prezentaci nelze uložit:\r")) + step + ": " + text + ".\r" +
                         (unchanged ? _("Původní soubor zůstal beze změny.")
                                    : _("Soubor je přepsán jen zčásti; uložte znovu (F2).")));
}

constexpr off_t MaxPresentationBytes = off_t{MaxSlideRecords} * SlideRecordSize;

// Up to `limit` bytes of a host file; false when it cannot be read.
bool ReadHostContent(const std::string& host, size_t limit, std::string* content) {
  // The path may lead to a FIFO by the time it is opened, and O_NONBLOCK keeps open from waiting
  // there for a writer.
  int descriptor = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  content->clear();
  char buffer[65536];
  bool ok = true;
  while (content->size() < limit) {
    ssize_t count = read(descriptor, buffer, std::min(sizeof buffer, limit - content->size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    content->append(buffer, static_cast<size_t>(count));
  }
  close(descriptor);
  return ok;
}

}  // namespace

std::string SlideBytes() {
  std::string bytes;
  for (SlideNode* node = FirstSlide; node != nullptr && node != TailSlide; node = node->next) {
    bytes.append(reinterpret_cast<const char*>(&node->record), SlideRecordSize);
  }
  return bytes;
}

std::string SavePresentation(const std::string& dosPath, bool ownFile) {
  DosReplaceStep failed = DosReplaceStep::Create;
  uint16_t error = DosReplaceFile(dosPath, SlideBytes(), &failed, ownFile);
  if (error == DosOk) return {};
  const char* step = failed == DosReplaceStep::Create    ? _("nový soubor nelze vytvořit")
                     : failed == DosReplaceStep::Write   ? _("zápis nového souboru")
                     : failed == DosReplaceStep::Replace ? _("nahrazení původního souboru")
                                                         : _("přepsání souboru na místě");
  // Only PartlyRewritten means that the original was touched; after a failure at another step the
  // message says it is unchanged.
  return Reason(step, error, failed != DosReplaceStep::PartlyRewritten);
}

DiskSnapshot TakeDiskSnapshot(const std::string& dosPath) {
  DiskSnapshot snapshot;
  const std::string host = HostPath(dosPath);
  struct stat info;
  if (host.empty() || stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return snapshot;
  snapshot.exists = true;
  snapshot.device = info.st_dev;
  snapshot.inode = info.st_ino;
  snapshot.size = info.st_size;
  snapshot.modified = info.st_mtim;
  if (info.st_size <= MaxPresentationBytes) {
    // One byte more than the size is asked for, so that a file growing after the stat shows it:
    // where 100 bytes were expected, a 101st makes the content differ.
    snapshot.contentKept = ReadHostContent(host, static_cast<size_t>(info.st_size) + 1, &snapshot.content);
  }
  return snapshot;
}

bool DiskChangedSince(const DiskSnapshot& snapshot, const std::string& dosPath) {
  DiskSnapshot now = TakeDiskSnapshot(dosPath);
  if (now.exists != snapshot.exists) return true;
  if (!now.exists) return false;
  if (now.device == snapshot.device && now.inode == snapshot.inode && now.size == snapshot.size &&
      now.modified.tv_sec == snapshot.modified.tv_sec && now.modified.tv_nsec == snapshot.modified.tv_nsec) {
    return false;
  }
  // Another time or inode alone is no change when the bytes agree. Content missing on either side,
  // because the file was too large or could not be read, counts as changed.
  return !(now.contentKept && snapshot.contentKept && now.content == snapshot.content);
}

std::string RecoveryPath(const std::string& dosPath) { return dosPath + ".REC"; }

bool DosFileExists(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat info;
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
