/*
 * Answers video BIOS calls by dispatching on AH and changing the caller's registers in place. A
 * mode set passes the adapter checks, tells the display it is leaving, resets memory and
 * registers, then announces the new mode. Calls that are unknown or beyond the emulated adapter
 * leave the registers as they were, which is how a program detects the lesser adapter.
 */
#include "platform/video/video_bios.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/video/attribute_controller.h"
#include "platform/video/dac.h"
#include "platform/video/graphics_controller.h"
#include "platform/video/latches.h"
#include "platform/video/sequencer.h"
#include "platform/video/video_memory.h"

namespace {

uint8_t currentMode = VideoModeText;
void (*leavingGraphics)() = nullptr;
void (*enteredGraphics)() = nullptr;

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

bool HasEga() { return Machine().adapter == EmulatedAdapter::Ega || Machine().adapter == EmulatedAdapter::Vga; }

void SetMode(uint8_t mode) {
  mode &= 0x7F;  // bit 7 asks to keep the memory; a mode set here always clears it
  // The three checks come before any change, so a refused mode leaves the screen, the registers
  // and currentMode alone and runs no handler.
  if (mode != VideoModeText && mode != VideoModeEga16 && mode != VideoModeVga16) return;
  if (mode == VideoModeEga16 && !HasEga()) return;
  if (mode == VideoModeVga16 && Machine().adapter != EmulatedAdapter::Vga) return;
  // This must precede the clearing below, while the planes and currentMode still describe the old
  // screen. Setting the same graphics mode again also runs both handlers.
  if (currentMode != VideoModeText && leavingGraphics) leavingGraphics();
  currentMode = mode;
  ClearVideoMemory();
  ResetLatches();
  ResetSequencer();
  ResetGraphicsController();
  ResetAttributeController();
  ResetDac();
  if (currentMode != VideoModeText && enteredGraphics) enteredGraphics();
}

}  // namespace

void SetVideoModeHandlers(void (*leaving)(), void (*entered)()) {
  leavingGraphics = leaving;
  enteredGraphics = entered;
}

void VideoBios(VideoRegisters& regs) {
  NoteWork();
  const EmulatedAdapter adapter = Machine().adapter;
  switch (High(regs.ax)) {
    case 0x00:
      SetMode(Low(regs.ax));
      break;
    case 0x12:
      // EGA information: colour monitor, 256 KiB, no feature bits, the
      // switches of an enhanced colour display.
      if (Low(regs.bx) == 0x10 && HasEga()) {
        regs.bx = 0x0003;
        regs.cx = 0x0009;
      }
      break;
    case 0x1A:
      // Display combination: VGA with a colour analogue display.
      if (Low(regs.ax) == 0x00 && adapter == EmulatedAdapter::Vga) {
        // AL returning 1A tells the caller that the function exists.
        regs.ax = 0x001A;
        regs.bx = 0x0008;
      }
      break;
    case 0x10:
      if (Low(regs.ax) == 0x12 && adapter == EmulatedAdapter::Vga && regs.esdx != nullptr) {
        // With BX 00FE and CX 4, the registers loaded are FE, FF, 00 and 01, from 12 bytes of the
        // buffer.
        for (uint16_t i = 0; i < regs.cx; ++i) {
          const uint8_t* entry = regs.esdx + 3 * i;
          // The register number counts in 8 bits and wraps, as the DAC's does.
          SetDacColour(static_cast<uint8_t>(regs.bx + i), DacColour{entry[0], entry[1], entry[2]});
        }
      }
      break;
    default:
      break;
  }
}

uint8_t CurrentVideoMode() { return currentMode; }

bool GraphicsScreenSize(int* width, int* height) {
  // Text mode leaves width and height unwritten, so callers must test the result first.
  if (currentMode == VideoModeText) return false;
  *width = 640;
  *height = currentMode == VideoModeEga16 ? 350 : 480;
  return true;
}
