#include "platform/video/vga_ports.h"

#include "platform/dos/dos_clock.h"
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
  PaceVideoWrite();
}
