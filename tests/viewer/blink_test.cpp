/*
 * Runs the switch between blinking text and iCE colours on virtual VGA, CGA and MDA machines and
 * checks its three traces: the machine's blink state, the BIOS data bytes and the port writes. Use
 * builds a machine and hooks a tracer that fills the shared list of writes, so it has to come
 * first in each test. On VGA neither the BIOS data nor the ports may show a change, while the
 * older adapters must show one mode register write.
 */
#include "viewer/blink.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"

namespace viewer {
namespace {

struct PortWrite {
  std::uint16_t port;
  std::uint16_t value;
  bool operator==(const PortWrite&) const = default;
};

class BlinkTest : public ::testing::Test {
 protected:
  // The tracer is installed after the machine is built, so writes made during construction are not
  // recorded. iceColour keeps its value from one call to the next.
  void Use(pc::Adapter adapter) {
    machine = pc::Machine::Virtual(adapter);
    writes.clear();
    machine->SetPortTracer([this](pc::Nanos, std::uint16_t port, std::uint16_t value, int) {
      writes.push_back({port, value});
    });
  }
  std::array<std::uint8_t, 256> BiosData() const {
    std::array<std::uint8_t, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[i] = machine->Bda().Byte(static_cast<std::uint16_t>(i));
    return bytes;
  }
  // F3 of the browser.
  void Toggle() {
    // The flag alone picks the direction, so it has to agree with the machine before the first
    // toggle.
    if (iceColour) {
      BlinkOn(*machine, iceColour);
    } else {
      IceColourOn(*machine, iceColour);
    }
  }

  std::unique_ptr<pc::Machine> machine;
  std::vector<PortWrite> writes;
  bool iceColour = false;
};

TEST_F(BlinkTest, VgaUsesOnlyTheBiosCall) {
  Use(pc::Adapter::Vga);
  ASSERT_TRUE(IsEgaOrVga(*machine));
  const auto before = BiosData();
  IceColourOn(*machine, iceColour);
  EXPECT_TRUE(iceColour);
  EXPECT_FALSE(machine->BlinkEnabled());
  BlinkOn(*machine, iceColour);
  EXPECT_FALSE(iceColour);
  EXPECT_TRUE(machine->BlinkEnabled());
  EXPECT_EQ(BiosData(), before);  // the BIOS data bytes are left alone
  EXPECT_TRUE(writes.empty());    // and no port is written by the program itself
}

TEST_F(BlinkTest, OlderAdaptersDoNotAnswerTheEgaQuery) {
  for (pc::Adapter adapter : {pc::Adapter::Cga, pc::Adapter::Mda}) {
    Use(adapter);
    EXPECT_FALSE(IsEgaOrVga(*machine));
  }
}

// Blink is bit 20h of the mode register. iCE clears it, 29h to 09h or FFh to DFh, and blink sets
// it, DAh to FAh. In the last two cases the bit is already right, yet the write is still expected.
TEST_F(BlinkTest, CgaModeRegisterKeepsEveryOtherBitAndTheBiosCopyInStep) {
  Use(pc::Adapter::Cga);
  struct Case {
    std::uint8_t copy_before;
    bool ice;
    std::uint8_t written;
  } cases[] = {{0x29, true, 0x09}, {0x09, false, 0x29}, {0xDA, false, 0xFA}, {0xFF, true, 0xDF},
               {0x00, true, 0x00}, {0x20, false, 0x20}};
  for (const Case& c : cases) {
    machine->Bda().SetByte(pc::BiosDataArea::kModeControl, c.copy_before);
    writes.clear();
    if (c.ice) {
      IceColourOn(*machine, iceColour);
    } else {
      BlinkOn(*machine, iceColour);
    }
    EXPECT_EQ(writes, (std::vector<PortWrite>{{0x3D8, c.written}})) << int{c.copy_before};
    EXPECT_EQ(machine->Bda().Byte(pc::BiosDataArea::kModeControl), c.written);
    EXPECT_EQ(machine->BlinkEnabled(), !c.ice);
    EXPECT_EQ(iceColour, c.ice);
  }
}

TEST_F(BlinkTest, ModeRegisterPortComesFromTheBiosData) {
  Use(pc::Adapter::Mda);
  IceColourOn(*machine, iceColour);
  EXPECT_EQ(writes, (std::vector<PortWrite>{{0x3B8, 0x09}}));
  EXPECT_FALSE(machine->BlinkEnabled());

  Use(pc::Adapter::Cga);
  // The mode register lies 4 above the CRTC port, so 3B4h leads to 3B8h here, although a CGA has
  // it at 3D8h.
  machine->Bda().SetWord(pc::BiosDataArea::kCrtcPort, 0x3B4);
  SetBlinkByModeRegister(*machine, 0);
  EXPECT_EQ(writes, (std::vector<PortWrite>{{0x3B8, 0x09}}));
  EXPECT_TRUE(machine->BlinkEnabled());  // a CGA does not answer at 3B8h
}

TEST_F(BlinkTest, TwoTogglesReturnToTheStart) {
  for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Cga, pc::Adapter::Mda}) {
    for (bool start : {false, true}) {
      Use(adapter);
      iceColour = start;
      // Brings the machine in line with the flag before the snapshot is taken; with start false, a
      // new machine must already be blinking for the first EXPECT_NE to hold.
      if (start) IceColourOn(*machine, iceColour);
      const bool blink = machine->BlinkEnabled();
      const auto bios = BiosData();
      Toggle();
      EXPECT_NE(machine->BlinkEnabled(), blink);
      Toggle();
      EXPECT_EQ(machine->BlinkEnabled(), blink);
      EXPECT_EQ(iceColour, start);
      EXPECT_EQ(BiosData(), bios);
    }
  }
}

}  // namespace
}  // namespace viewer
