#include "viewer/blink.h"

namespace viewer {
namespace {

constexpr std::uint8_t kModeBlinkBit = 0x20;

void SetBlink(pc::Machine& machine, std::uint8_t on) {
  // Asked afresh each time: nothing about the adapter is remembered.
  if (IsEgaOrVga(machine)) {
    SetBlinkByBios(machine, on);
  } else {
    SetBlinkByModeRegister(machine, on);
  }
}

}  // namespace

void BlinkOn(pc::Machine& machine, bool& iceColour) {
  SetBlink(machine, 1);
  iceColour = false;
}

void IceColourOn(pc::Machine& machine, bool& iceColour) {
  SetBlink(machine, 0);
  iceColour = true;
}

bool IsEgaOrVga(pc::Machine& machine) {
  pc::Regs r;
  r.ax = 0x1200;
  r.bx = 0xFF10;  // an EGA or VGA BIOS replaces BH with 0 or 1 and BL with 0-3
  machine.Int10(r);
  return (r.bx & 0xFEFC) == 0;
}

void SetBlinkByBios(pc::Machine& machine, std::uint8_t on) {
  pc::Regs r;
  r.ax = 0x1003;
  r.bx = on;
  machine.Int10(r);
}

void SetBlinkByModeRegister(pc::Machine& machine, std::uint8_t on) {
  // On a real PC this runs with interrupts off so that no handler writes the register
  // between the read of the BIOS copy and its store. Here the program has one thread and
  // the tick handler never touches the adapter, so keeping the read-modify-write in one
  // uninterrupted piece of code is all that is needed.
  pc::BiosDataArea& bda = machine.Bda();
  const auto port = static_cast<std::uint16_t>(bda.Word(pc::BiosDataArea::kCrtcPort) + 4);
  std::uint8_t value = bda.Byte(pc::BiosDataArea::kModeControl);
  value = on == 1 ? static_cast<std::uint8_t>(value | kModeBlinkBit) : static_cast<std::uint8_t>(value & ~kModeBlinkBit);
  machine.Out8(port, value);
  bda.SetByte(pc::BiosDataArea::kModeControl, value);
}

}  // namespace viewer
