// Palette fades and the red flash through the DAC ports, and the title writers' colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appform/palette.h"
#include "appform/text_effects.h"
#include "form_fixture.h"

namespace {

using namespace appform_test;
using appform::DacEntry;

struct PaletteRig : Rig {
  PaletteRig() { appform::SaveBasePalette(*machine, base); }
  pc::Rgb Entry(int index) const { return machine->GetDac().Entry(static_cast<std::uint8_t>(index)); }
  appform::BasePalette base{};
};

TEST(Palette, DacEntryRoundTripsThroughThePorts) {
  Rig rig;
  appform::SetDacEntry(*rig.machine, 200, 1, 2, 63);
  EXPECT_EQ(appform::GetDacEntry(*rig.machine, 200), (DacEntry{1, 2, 63}));
  EXPECT_EQ(rig.machine->GetDac().Entry(200), (pc::Rgb{1, 2, 63}));
}

TEST(Palette, FadeOutThenInGivesTheSavedPaletteBackAndLeavesTheRestAlone) {
  PaletteRig rig;
  appform::SetDacEntry(*rig.machine, 100, 9, 8, 7);
  appform::FadeOut(*rig.machine, rig.base, 10);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(rig.Entry(i), (pc::Rgb{0, 0, 0})) << i;
  appform::FadeIn(*rig.machine, rig.base, 10);
  for (int i = 0; i < 64; ++i) {
    const DacEntry& b = rig.base[static_cast<std::size_t>(i)];
    EXPECT_EQ(rig.Entry(i), (pc::Rgb{b.red, b.green, b.blue})) << i;
  }
  EXPECT_EQ(rig.Entry(100), (pc::Rgb{9, 8, 7}));
}

TEST(Palette, BrightnessTruncates) {
  PaletteRig rig;
  rig.base[5] = {42, 63, 1};
  appform::SetBrightness(*rig.machine, rig.base, 32);
  EXPECT_EQ(rig.Entry(5), (pc::Rgb{21, 32, 0}));
}

// The values each tint step writes to the data port, one vector per step.
std::vector<std::vector<std::uint8_t>> TintSteps(Rig& rig, const appform::DacTable& table, std::uint8_t r,
                                                 std::uint8_t g, std::uint8_t b) {
  std::vector<std::vector<std::uint8_t>> steps;
  rig.machine->SetPortTracer([&](pc::Nanos, std::uint16_t port, std::uint16_t value, int) {
    if (port == 0x3C8) steps.emplace_back();
    if (port == 0x3C9) steps.back().push_back(static_cast<std::uint8_t>(value));
  });
  appform::FlashTowards(*rig.machine, table, r, g, b, 25);
  rig.machine->SetPortTracer({});
  return steps;
}

TEST(Palette, TintStepsMoveTowardTheTargetWithoutClamping) {
  Rig rig;
  appform::DacTable table{};
  table[3] = 42;  // entry 1: red 42
  table[4] = 42;  // green 42, toward 0
  const auto steps = TintSteps(rig, table, 255, 0, 0);
  ASSERT_EQ(steps.size(), 11u);
  for (const auto& step : steps) ASSERT_EQ(step.size(), 768u);
  // A black entry: (40, 0, 0) at n = 10, (20, 0, 0) at n = 5.
  EXPECT_EQ(steps[0][0], 40);
  EXPECT_EQ(steps[5][0], 20);
  // Red 42 toward 255: 75, 72, 69, 65 as written; green 42 toward 0 at n = 10: 36.
  EXPECT_EQ((std::vector<std::uint8_t>{steps[0][3], steps[1][3], steps[2][3], steps[3][3]}),
            (std::vector<std::uint8_t>{75, 72, 69, 65}));
  EXPECT_EQ(steps[0][4], 36);
  // The last step writes the table back.
  EXPECT_TRUE(std::equal(steps[10].begin(), steps[10].end(), table.begin()));
}

TEST(Palette, RedFlashRestoresAll256Entries) {
  Rig rig;
  for (int i = 0; i < 256; ++i) {
    appform::SetDacEntry(*rig.machine, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64),
                         static_cast<std::uint8_t>((i * 7) % 64), static_cast<std::uint8_t>(63 - i % 64));
  }
  const auto before = rig.machine->GetDac().Entries();
  const pc::Nanos start = rig.machine->Now();
  appform::RedFlash(*rig.machine);
  EXPECT_EQ(rig.machine->GetDac().Entries(), before);
  EXPECT_EQ(rig.machine->Now() - start, 11 * 35 * pc::kNanosPerMilli);
}

// Colours of the text's cells after a title writer.
std::vector<int> Colours(Rig& rig, int column, int row, std::size_t count) {
  std::vector<int> out;
  for (std::size_t k = 0; k < count; ++k) out.push_back(rig.Attribute(column + static_cast<int>(k), row) & 0x0F);
  return out;
}

TEST(TitleWriters, SweepLeavesTheLastThreeLit) {
  Rig rig;
  appform::SparkleWrite(rig.con, 5, 3, "abcde");
  EXPECT_EQ(rig.Chars(5, 3, 5), "abcde");
  EXPECT_EQ(Colours(rig, 5, 3, 5), (std::vector<int>{0, 0, 7, 15, 7}));
}

TEST(TitleWriters, ThreeCharactersMakeOneStep) {
  Rig rig;
  const pc::Nanos start = rig.machine->Now();
  appform::SparkleWrite(rig.con, 5, 3, "abc");
  EXPECT_EQ(Colours(rig, 5, 3, 3), (std::vector<int>{7, 15, 7}));
  EXPECT_EQ(rig.machine->Now() - start, 75 * pc::kNanosPerMilli);
}

TEST(TitleWriters, BlinkFollowsOnlyAFullSweep) {
  Rig rig;
  appform::SparkleBlinkWrite(rig.con, 5, 3, "abc");
  EXPECT_EQ(Colours(rig, 5, 3, 3), (std::vector<int>{7, 7, 7}));

  Rig short_rig;
  const pc::Nanos start = short_rig.machine->Now();
  appform::SparkleBlinkWrite(short_rig.con, 5, 3, "ab");
  EXPECT_EQ(Colours(short_rig, 5, 3, 2), (std::vector<int>{7, 0}));
  EXPECT_EQ(short_rig.machine->Now(), start);
}

TEST(TitleWriters, KeepTheBackground) {
  Rig rig;
  rig.con.SetTextBackground(1);
  appform::SparkleWrite(rig.con, 5, 3, "abcd");
  EXPECT_EQ(rig.Attribute(5, 3) >> 4, 1);
  EXPECT_EQ(rig.Attribute(8, 3) >> 4, 1);
}

}  // namespace
