#include "player/core/playback.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_process.h"
#include "player/base/directories.h"
#include "player/base/palettes.h"
#include "player/base/slide_list.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "player/effects/effects.h"
#include "player/input/events.h"
#include "player/input/input_event.h"
#include "player/input/key_codes.h"
#include "player/pictures/picture_format.h"
#include "player/pictures/picture_loader.h"
#include "player/ui/slide_list_view.h"

uint16_t PreviousEraseEffect = 1;
uint8_t PreviousTime = 0;

namespace {

// The time 255 stands for an infinite display time; it lasts 2550 seconds.
constexpr int32_t InfiniteTenths = 2550;
constexpr int32_t InfiniteWaitTenths = 25500;

// 1-based position in the list of the slide being shown, for the diagnosis.
int slidePosition = 0;
void (*slideObserver)(int markedPosition) = nullptr;

// Why the picture at path could not be loaded, from the loader's result
// code; a file that cannot be opened is not recognised either, so that is
// looked at first.
std::string LoadFailure(const std::string& path, int16_t result) {
  DosHandle file = NoDosHandle;
  uint16_t openError = DosOpen(path, DosOpenMode::Read, &file);
  if (openError != DosOk) return "the file cannot be opened (DOS error " + std::to_string(openError) + ")";
  DosClose(file);
  switch (result) {
    case PictureOpenFailed: return "the file cannot be opened";
    case PictureBadStructure: return "a broken or unsupported structure";
    case PictureTruncated: return "cut short";
    case PictureNoMemory: return "not enough memory";
    case PictureUnknownFormat: return "not a picture the player reads";
    default: return "the temporary file failed (DOS error " + std::to_string(result) + ")";
  }
}

bool ButtonDown(uint8_t mouseAction) {
  return mouseAction == MouseLeftDown || mouseAction == MouseRightDown || mouseAction == MouseMiddleDown;
}

// Where a DOS path's file name starts: after its last backslash, slash or colon.
size_t FileNameStart(const std::string& path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? 0 : at + 1;
}

// A slide's path taken from the presentation file's folder: the whole path
// when it is relative (no drive, not from a root), else its file name.
std::string PresentationFolderPath(const std::string& path) {
  const std::string folder = PresentationPath.substr(0, FileNameStart(PresentationPath));
  bool absolute = (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() >= 2 && path[1] == ':');
  return folder + (absolute ? path.substr(FileNameStart(path)) : path);
}

// The screen rectangle of the stored picture: centred, its left edge on a
// whole byte of the planes, clamped into the screen. 16-bit arithmetic.
Rect PictureRect() {
  const int16_t width = StreamBuffer.geometry.width, height = StreamBuffer.geometry.height;
  int16_t x = static_cast<int16_t>(static_cast<int16_t>(Graphics.largestX - width) / 2);
  x = x > 0 ? static_cast<int16_t>(x - x % 8) : int16_t{0};
  int16_t y = static_cast<int16_t>(Graphics.largestY - height);
  y = y > 0 ? static_cast<int16_t>(y / 2) : int16_t{0};
  Rect r{x, y, static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + height - 1)};
  ClampRect(ScreenRect, r);
  return r;
}

constexpr int32_t TenthsPerDay = 864000;

// How far the clock fell back between two readings, so that a wait can keep
// its length. At the turn of a month the day starts again at 1: the days of
// the old month fall away, exactly. A clock set back within a month is taken
// as if no time had passed between the readings.
Real6 ClockFallBack(Real6 previous, Real6 now) {
  int32_t previousDay = (previous / Real6::FromInt(TenthsPerDay)).Trunc();
  int32_t nowDay = (now / Real6::FromInt(TenthsPerDay)).Trunc();
  if (nowDay < previousDay) return Real6::FromInt(previousDay * TenthsPerDay);
  return previous - now;
}

Real6 Tenths(uint8_t seconds) { return Real6::FromInt(int32_t{seconds} * 10); }

}  // namespace

void ResetPreviousSlide() {
  PreviousEraseEffect = 1;
  PreviousTime = 0;
}

void SetSlideObserver(void (*turn)(int markedPosition)) { slideObserver = turn; }

PassEnd PlayPresentation(bool cyclic) {
  if (TheSlideListView == nullptr || TheSlideListView->currentNode == nullptr) return PassEnd::Completed;
  ResetPreviousSlide();
  bool aborted = false;
  slidePosition = 0;
  int markedPosition = 0;
  for (SlideNode* node = FirstSlide; node != nullptr && !aborted; node = node->next) {
    const SlideRecord& record = node->record;
    ++slidePosition;
    if (record.marked != 0 && slideObserver != nullptr) slideObserver(++markedPosition);
    aborted = ShowSlide(SlideDirectory(record) + SlideName(record), record.marked != 0, record.drawEffect,
                        record.time, record.eraseEffect);
  }
  bool escInLastWait = FinishPresentation(aborted);
  // In cyclic play an Esc in the wait after the last slide ends the show as
  // in any other wait: otherwise it would only start the next pass, and a
  // show of one slide (whose other wait is the first slide's wait of 0), or
  // one that shows no slide at all, could never be stopped. A single pass
  // ends anyway and leaves by the normal end.
  if (cyclic && escInLastWait) aborted = true;
  return aborted ? PassEnd::Aborted : PassEnd::Completed;
}

bool ShowSlide(const std::string& path, bool marked, uint16_t drawEffect, uint8_t time, uint16_t eraseEffect) {
  if (!marked) return false;
  WorkPalette = PicturePalette;  // the colours on the screen, for a fade-out
  int16_t result = LoadPicture(path, false);
  if (result != PictureOk) {
    std::string secondPath = PictureName().substr(0, FileNameStart(PictureName())) + path.substr(FileNameStart(path));
    if (LoadPicture(secondPath, false) == PictureOk) result = PictureOk;
    // A show folder that was moved or copied, or played from another current
    // folder: the picture beside the presentation, in the slide's directory
    // when that is relative, else by its name alone.
    std::string thirdPath = PresentationFolderPath(path);
    if (result != PictureOk && thirdPath != path && thirdPath != secondPath &&
        LoadPicture(thirdPath, false) == PictureOk) {
      result = PictureOk;
    }
  }
  bool loaded = result == PictureOk;
  if (!loaded) {
    ReportDiagnostic("slide " + std::to_string(slidePosition) + " skipped: " + path + ": " + LoadFailure(path, result) +
                     " (result " + std::to_string(result) + ")");
  }
  bool abort = false;
  if (loaded) {
    abort = WaitTenths(Tenths(PreviousTime));
    if (!abort) {
      RunEraseEffect(PreviousEraseEffect, ScreenRect);
      SetScreenPalette(PicturePalette);
      RunDrawEffect(drawEffect, PictureRect());
    }
  }
  PreviousEraseEffect = eraseEffect;
  PreviousTime = time;
  return abort;
}

bool FinishPresentation(bool aborted) {
  bool esc = false;
  if (!aborted) {
    esc = WaitTenths(Tenths(PreviousTime));
    WorkPalette = PicturePalette;
    RunEraseEffect(PreviousEraseEffect, ScreenRect);
  }
  for (size_t i = 0; i < DefaultPalette.size(); ++i) PicturePalette[i] = DefaultPalette[i];
  SetScreenPalette(PicturePalette);
  return esc;
}

Real6 ClockTenths() {
  DosDateTime now = GetDosDateTime();
  int32_t whole = int32_t{now.day} * TenthsPerDay + int32_t{now.hour} * 36000 + int32_t{now.minute} * 600 +
                  int32_t{now.second} * 10;
  return Real6::FromInt(whole) + Real6::FromInt(now.hundredths) / Real6::FromInt(10);
}

bool WaitTenths(Real6 tenths) {
  Real6 start = ClockTenths();
  bool result = false;
  if (tenths == Real6::FromInt(InfiniteTenths)) tenths = Real6::FromInt(InfiniteWaitTenths);
  Real6 deadline = start + tenths;
  Real6 previous = start;
  for (;;) {
    GetCommandEvent();
    if (InputEvent.key == KeyEsc) result = true;
    if (InputEvent.kind != EventNothing && !ButtonDown(InputEvent.mouseAction)) break;
    Real6 now = ClockTenths();
    if (now < previous) deadline = deadline - ClockFallBack(previous, now);
    previous = now;
    if (now > deadline) break;
  }
  ClearEvent(InputEvent);
  return result;
}
