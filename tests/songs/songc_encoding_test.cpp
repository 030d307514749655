// The bytes songc writes: instruments, cells and the order list, as the player reads them.
#include <gtest/gtest.h>

#include "tools/songc/hsc_image.h"
#include "tools/songc/song_parser.h"

namespace {

std::vector<std::uint8_t> Compile(const std::string& source) { return songc::EncodeSong(songc::ParseSong(source)); }

TEST(EncodeInstrument, PacksOperatorFieldsIntoRegisterBytes) {
  songc::Instrument in;
  in.carrier = {.mult = 2, .level = 63, .attack = 15, .decay = 3, .sustain = 13, .release = 7, .wave = 1, .ksl = 1,
                .tremolo = false, .vibrato = true, .sustained = true, .ksr = false};
  in.modulator = {.mult = 1, .level = 23, .attack = 12, .decay = 4, .sustain = 0, .release = 9, .wave = 3, .ksl = 2,
                  .tremolo = true, .vibrato = false, .sustained = false, .ksr = true};
  in.feedback = 6;
  in.additive = true;
  in.finetune = 5;
  auto bytes = songc::EncodeInstrument(in);
  EXPECT_EQ(bytes[0], 0x62);  // vibrato, sustained, mult 2
  EXPECT_EQ(bytes[1], 0x91);  // tremolo, ksr, mult 1
  EXPECT_EQ(bytes[2], 0xC0);  // KSL 1 -> 0x40, TL 0; bit 6 set flips bit 7
  EXPECT_EQ(bytes[3], 0xA8);  // KSL 2 -> 0x80, TL 40 (0x28); bit 6 clear, kept
  EXPECT_EQ(bytes[4], 0xF3);
  EXPECT_EQ(bytes[5], 0xC4);
  EXPECT_EQ(bytes[6], 0x27);  // sustain 13 -> SL 2
  EXPECT_EQ(bytes[7], 0xF9);  // sustain 0 -> SL 15
  EXPECT_EQ(bytes[8], 0x0D);  // feedback 6, additive
  EXPECT_EQ(bytes[9], 1);
  EXPECT_EQ(bytes[10], 3);
  EXPECT_EQ(bytes[11], 0x50);
}

TEST(EncodeInstrument, FlipRuleCoversEveryScaleLevelWithBitSixSet) {
  struct Case {
    int ksl;
    int level;
    std::uint8_t stored;
  };
  for (Case c : {Case{0, 63, 0x00}, Case{0, 0, 0x3F}, Case{1, 63, 0xC0}, Case{3, 63, 0x40}, Case{2, 60, 0x83},
                 Case{3, 0, 0x7F}}) {
    songc::Instrument in;
    in.carrier.ksl = c.ksl;
    in.carrier.level = c.level;
    EXPECT_EQ(songc::EncodeInstrument(in)[2], c.stored) << "ksl " << c.ksl << " level " << c.level;
  }
}

TEST(EncodeSong, CellsNotesEffectsAndInstrumentSelects) {
  auto image = Compile(
      "instrument a\nend\ninstrument b\nend\n"
      "channels a - - - - - - - b\n"
      "phrase up C-4 D-4 end\n"
      "pattern p rows=8\n"
      "  1: C-4:sp3 ^ @b . $up+12 F#3:v12 Bb2:u2\n"
      "  9: C-4:d3 C#0:mv0 C-8:iv15 .:fb7 .:brk .:rhythm .:melodic\n"
      "end\n"
      "order p end\n");
  auto cell = [&](int row, int ch) {
    std::size_t at = songc::kPatternOffset + static_cast<std::size_t>(row * 9 + ch) * 2;
    return std::pair<int, int>(image[at], image[at + 1]);
  };
  EXPECT_EQ(cell(0, 0), std::pair(48, 0xF2));  // C-4 is MIDI 60, note 48; speed 3
  EXPECT_EQ(cell(1, 0), std::pair(0x7F, 0));
  EXPECT_EQ(cell(2, 0), std::pair(0x80, 8));  // b starts channel 9, so it is instrument 8
  EXPECT_EQ(cell(3, 0), std::pair(0, 0));
  EXPECT_EQ(cell(4, 0), std::pair(60, 0));    // C-5
  EXPECT_EQ(cell(5, 0), std::pair(62, 0));    // D-5
  EXPECT_EQ(cell(6, 0), std::pair(42, 0xA3)); // F#3, volume 12
  EXPECT_EQ(cell(7, 0), std::pair(34, 0x12)); // Bb2, slide up 2
  EXPECT_EQ(cell(0, 8), std::pair(48, 0x23));
  EXPECT_EQ(cell(1, 8), std::pair(1, 0xBF));
  EXPECT_EQ(cell(2, 8), std::pair(96, 0xC0));
  EXPECT_EQ(cell(3, 8), std::pair(0, 0x67));
  EXPECT_EQ(cell(4, 8), std::pair(0, 0x01));
  EXPECT_EQ(cell(5, 8), std::pair(0, 0x05));
  EXPECT_EQ(cell(6, 8), std::pair(0, 0x06));
  // The short pattern ends with a break in the first channel free on its last row.
  EXPECT_EQ(cell(7, 1), std::pair(0, 0x01));
  EXPECT_EQ(cell(8, 0), std::pair(0, 0));
}

TEST(EncodeSong, StartInstrumentsTakeTheirChannelNumbers) {
  auto image = Compile(
      "instrument x\n  car mult=3\nend\ninstrument y\n  car mult=5\nend\ninstrument z\n  car mult=7\nend\n"
      "channels y - y - - - - - -\n"
      "pattern p\n  1: C-4:sp3 @x @z @y\nend\norder p end\n");
  EXPECT_EQ(image[0 * 12] & 0x0F, 5);   // y on channel 1
  EXPECT_EQ(image[1 * 12 + 4], 0);      // channel 2: a silent slot (attack 0)
  EXPECT_EQ(image[2 * 12] & 0x0F, 5);   // y again on channel 3
  EXPECT_EQ(image[9 * 12] & 0x0F, 3);   // x after the nine start slots
  EXPECT_EQ(image[10 * 12] & 0x0F, 7);  // z
  std::size_t cells = songc::kPatternOffset;
  EXPECT_EQ(image[cells + 1 * 18 + 1], 9);
  EXPECT_EQ(image[cells + 2 * 18 + 1], 10);
  EXPECT_EQ(image[cells + 3 * 18 + 1], 0);  // y's first slot
}

TEST(EncodeSong, OrderListWithAndWithoutLoop) {
  const std::string patterns =
      "instrument a\nend\npattern p\n  1: C-4:sp3\nend\npattern q\n  1: C-4:sp3\nend\npattern r\n  1: C-4\nend\n";
  auto looped = Compile(patterns + "order p loop q r*2 | q end\n");
  const std::uint8_t* orders = looped.data() + songc::kOrderOffset;
  EXPECT_EQ(std::vector<int>(orders, orders + 7), (std::vector<int>{0, 1, 2, 2, 1, 0x81, 0xFF}));
  EXPECT_EQ(looped.size(), songc::kPatternOffset + 3 * songc::kPatternBytes);

  auto ending = Compile(patterns + "order q p end\n");
  orders = ending.data() + songc::kOrderOffset;
  EXPECT_EQ(std::vector<int>(orders, orders + 3), (std::vector<int>{1, 0, 0xFF}));
}

TEST(MeasureSong, CountsTicksToTheLoopAndChannelsWithNotes) {
  auto song = songc::ParseSong(
      "instrument a\nend\n"
      "pattern p\n  1: C-4:sp3\n  4: . E-4\nend\npattern q rows=32\n  1: C-4:sp2\nend\n"
      "order p loop q end\n");
  auto figures = songc::MeasureSong(song);
  EXPECT_NEAR(figures.seconds_to_loop, (64 * 3 + 32 * 2) / 18.2, 1e-9);
  EXPECT_NEAR(figures.loop_seconds, 32 * 2 / 18.2, 1e-9);
  EXPECT_EQ(figures.channels_with_notes, 2);
}

}  // namespace
