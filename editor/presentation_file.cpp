#include "editor/presentation_file.h"

#include <sys/stat.h>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/messages.h"
#include "player/base/slide_list.h"

namespace {

std::string Reason(const char* step, uint16_t error) {
  std::string text;
  switch (error) {
    case DosPathNotFound: text = _("složka neexistuje"); break;
    case DosAccessDenied: text = _("přístup odepřen (složka jen pro čtení nebo chybí práva)"); break;
    case DosTooManyFiles: text = _("příliš mnoho otevřených souborů"); break;
    case DosWriteFailed: text = _("zápis selhal (plný disk?)"); break;
    default: text = _("chyba DOS ") + std::to_string(error); break;
  }
  return Utf8ToKamenicky(std::string(_("Prezentaci nelze uložit:\r")) + step + ": " + text + ".\r" +
                         _("Původní soubor zůstal beze změny."));
}

}  // namespace

std::string SlideBytes() {
  std::string bytes;
  for (SlideNode* node = FirstSlide; node != nullptr && node != TailSlide; node = node->next) {
    bytes.append(reinterpret_cast<const char*>(&node->record), SlideRecordSize);
  }
  return bytes;
}

std::string SavePresentation(const std::string& dosPath) {
  const std::string bytes = SlideBytes();
  const std::string newPath = dosPath + ".NEW";
  DosHandle handle = NoDosHandle;
  uint16_t error = DosCreate(newPath, &handle);
  if (error != DosOk) return Reason(_("nový soubor nelze vytvořit"), error);
  uint32_t done = 0;
  const char* step = _("zápis nového souboru");
  error = DosWrite(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
  if (error == DosOk) error = DosFlush(handle);
  uint16_t closeError = DosClose(handle);
  if (error == DosOk) error = closeError;
  if (error == DosOk) {
    step = _("nahrazení původního souboru");
    error = DosRename(newPath, dosPath);
  }
  if (error != DosOk) {
    DosDelete(newPath);
    return Reason(step, error);
  }
  return {};
}

std::string RecoveryPath(const std::string& dosPath) { return dosPath + ".REC"; }

bool DosFileExists(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat info;
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
