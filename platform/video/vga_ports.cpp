/*
 * Routes port accesses to the register modules and carries CPU accesses to video memory through
 * them. A read loads the latches and lets the graphics controller form the answer. A write hands
 * it the value and the latches, gets one byte per plane back, and stores those the map mask
 * admits. The latches thus carry state from a read to later writes, so the order of accesses
 * matters.
 */
#include "platform/video/vga_ports.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/video/attribute_controller.h"
#include "platform/video/dac.h"
#include "platform/video/graphics_controller.h"
#include "platform/video/input_status.h"
#include "platform/video/latches.h"
#include "platform/video/sequencer.h"
#include "platform/video/video_memory.h"
#include "platform/video/video_pacing.h"

namespace {

constexpr uint16_t PortAttributeRead = 0x3C1, PortDacReadIndex = 0x3C7;

}  // namespace

void VgaOutPort(uint16_t port, uint8_t value) {
  NoteWork();
  switch (port) {
    case PortAttribute: WriteAttributePort(value); break;
    case PortSequencerIndex: WriteSequencerIndex(value); break;
    case PortSequencerData: WriteSequencerData(value); break;
    case PortDacReadIndex: WriteDacReadIndex(value); break;
    case PortDacWriteIndex: WriteDacWriteIndex(value); break;
    case PortDacData: WriteDacData(value); break;
    case PortGraphicsIndex: WriteGraphicsIndex(value); break;
    case PortGraphicsData: WriteGraphicsData(value); break;
    default: break;  // no register of this adapter
  }
}

uint8_t VgaInPort(uint16_t port) {
  switch (port) {
    case PortAttribute: return ReadAttributeIndex();
    case PortAttributeRead: return ReadAttributeData();
    case PortSequencerIndex: return ReadSequencerIndex();
    case PortSequencerData: return ReadSequencerData();
    case PortDacWriteIndex: return ReadDacWriteIndex();
    case PortDacData: return ReadDacData();
    case PortGraphicsIndex: return ReadGraphicsIndex();
    case PortGraphicsData: return ReadGraphicsData();
    case PortInputStatus:
      // A status read also makes the next write to 3C0 count as an index, not as data.
      ResetAttributeFlipFlop();
      return ReadInputStatus();
    default: return 0xFF;  // an open bus
  }
}

uint8_t VgaReadMemory(uint16_t offset) {
  NoteWork();
  LoadLatches(offset);
  return GraphicsReadData(Latches());
}

void VgaWriteMemory(uint16_t offset, uint8_t value) {
  uint8_t planes[VideoPlaneCount];
  GraphicsWriteData(value, Latches(), planes);
  WritePlanes(offset, SequencerMapMask(), planes);
  PaceVideoWrites(1);
}

void VgaFillMemory(uint16_t offset, uint8_t value, uint16_t count) {
  if (count == 0) return;
  NoteWork();
  uint8_t planes[VideoPlaneCount];
  if (GraphicsWriteUsesLatches()) {
    // Each result depends on what its own address held, so load and write must alternate byte by
    // byte. The cast wraps FFFF to 0000.
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      LoadLatches(at);
      GraphicsWriteData(value, Latches(), planes);
      WritePlanes(at, SequencerMapMask(), planes);
      PaceVideoWrites(1);
    }
    return;
  }
  // Every byte gets the same planes; the latches keep what the last read
  // found there before its write. The planes are filled a ms of writes at a
  // time, so that the display shows the fill going on.
  LoadLatches(static_cast<uint16_t>(offset + count - 1));
  GraphicsWriteData(value, Latches(), planes);
  const uint32_t rate = Machine().videoRate;
  // A rate of 500000 gives steps of 500 bytes, a rate below 1000 single bytes; rate 0 means
  // unpaced, so one step takes the whole count.
  const uint32_t step = rate >= 1000 ? rate / 1000 : rate == 0 ? count : 1;
  for (uint32_t done = 0; done < count;) {
    // The last step takes the rest: 1200 bytes in steps of 500 go as 500, 500 and 200.
    const uint32_t bytes = count - done < step ? count - done : step;
    FillPlanes(static_cast<uint16_t>(offset + done), bytes, SequencerMapMask(), planes);
    PaceVideoWrites(bytes);
    done += bytes;
  }
}
