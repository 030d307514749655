#include "music/opl_tap.h"

#include <gtest/gtest.h>

#include <map>

namespace music {
namespace {

// Remembers the last value of every register the tap passed on.
class RecordingChip final : public Copl {
 public:
  void write(int reg, int val) override { regs[reg] = val; }
  void init() override { regs.clear(); }
  std::map<int, int> regs;
};

class OplTapTest : public ::testing::Test {
 protected:
  RecordingChip chip_;
  OplTap tap_{&chip_};
};

TEST_F(OplTapTest, FadeAddsToEveryTotalLevelCappedAt63AndKeepsTheScaling) {
  tap_.write(0x43, 0x80 | 10);  // key scaling bits and level 10
  tap_.write(0x40, 60);
  tap_.SetFade(20);  // levels already set fade at once
  EXPECT_EQ(chip_.regs[0x43], 0x80 | 30);
  EXPECT_EQ(chip_.regs[0x40], 63);
  tap_.write(0x55, 0x40 | 5);  // the last operator, written while fading
  EXPECT_EQ(chip_.regs[0x55], 0x40 | 25);
  tap_.SetFade(0);
  EXPECT_EQ(chip_.regs[0x43], 0x80 | 10);
  EXPECT_EQ(chip_.regs[0x40], 60);
}

TEST_F(OplTapTest, OnlyTheTotalLevelRegistersFade) {
  tap_.SetFade(30);
  tap_.write(0x46, 0x11);  // not an operator: 46h-47h are gaps
  tap_.write(0x60, 0x11);
  EXPECT_EQ(chip_.regs[0x46], 0x11);
  EXPECT_EQ(chip_.regs[0x60], 0x11);
}

TEST_F(OplTapTest, ANoteStartsOnTheRisingKeyBitOnly) {
  tap_.write(0x43 + 0x12, 8);  // channel 9's carrier
  tap_.write(0xB8, 0x20 | 0x0D);
  EXPECT_EQ(tap_.Starts(), 1u << 8);
  EXPECT_EQ(tap_.StartLevel(8), 13);
  tap_.ForgetStarts();
  tap_.write(0xB8, 0x20 | 0x0E);  // a slide rewrites with the key still on
  EXPECT_EQ(tap_.Starts(), 0u);
  tap_.write(0xB8, 0x0E);
  tap_.write(0xB8, 0x2E);
  EXPECT_EQ(tap_.Starts(), 1u << 8);
}

TEST_F(OplTapTest, DrumsStartThroughTheRhythmRegister) {
  tap_.write(0x51, 40);                 // hi-hat operator
  tap_.write(0xBD, 0x20 | 0x10);        // rhythm on, bass drum
  EXPECT_EQ(tap_.Starts(), 1u << 6);
  tap_.ForgetStarts();
  tap_.write(0xBD, 0x20 | 0x10 | 0x01);  // hi-hat added; the bass drum held
  EXPECT_EQ(tap_.Starts(), 1u << 7);
  EXPECT_EQ(tap_.StartLevel(7), 15 - 40 / 4);
  tap_.ForgetStarts();
  tap_.write(0xBD, 0x10);  // bits without rhythm mode start nothing
  EXPECT_EQ(tap_.Starts(), 0u);
}

TEST(OplTapLevels, FromTheLoudestToTheQuietestLevel) {
  OplTap tap(nullptr);  // no card: the levels still work
  const struct {
    int total_level, fade, shown;
  } cases[] = {{0, 0, 15}, {3, 0, 15}, {4, 0, 14}, {59, 0, 1}, {60, 0, 0}, {63, 0, 0}, {10, 50, 0}, {0, 63, 0}};
  for (const auto& c : cases) {
    tap.SetFade(c.fade);
    tap.write(0x43, c.total_level);
    tap.write(0xB0, 0);
    tap.write(0xB0, 0x20);
    EXPECT_EQ(tap.StartLevel(0), c.shown) << c.total_level << " + " << c.fade;
  }
}

}  // namespace
}  // namespace music
