// Mistakes in song sources are reported where they are written, and limits of the player are refused.
#include <gtest/gtest.h>

#include <string>

#include "tools/songc/hsc_image.h"
#include "tools/songc/song_parser.h"

namespace {

// A small valid song; cases below break one thing in it.
const std::string kHead =
    "instrument a\n"
    "  car level=60\n"
    "end\n";

struct BadSong {
  const char* what;
  std::string source;
  int line;
  int col;
  const char* message;
};

std::string Patterns(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "pattern p" + std::to_string(i) + "\n  1: C-4:sp3\nend\n";
  return text;
}

std::string Orders(int count) {
  std::string text = "order";
  for (int i = 0; i < count; ++i) text += " p0";
  return text;
}

std::string Repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

class SongErrors : public testing::TestWithParam<BadSong> {};

TEST_P(SongErrors, ReportsLineColumnAndReason) {
  const BadSong& bad = GetParam();
  try {
    songc::EncodeSong(songc::ParseSong(bad.source));
    FAIL() << "accepted: " << bad.what;
  } catch (const songc::SongError& error) {
    EXPECT_EQ(error.pos().line, bad.line) << error.what();
    EXPECT_EQ(error.pos().col, bad.col) << error.what();
    EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SongErrors,
    testing::Values(
        BadSong{"unknown statement", "tempo 3\n", 1, 1, "unknown statement 'tempo'"},
        BadSong{"bad pitch", kHead + "pattern p\n  1: C-4:sp3 H-4\nend\norder p end\n", 5, 14, "'H-4' is not a note"},
        BadSong{"pitch too low", kHead + "pattern p\n  1: C-0:sp3\nend\norder p end\n", 5, 6, "outside the playable range"},
        BadSong{"transposed too high", kHead + "phrase hi B-7 end\npattern p\n  1: .:sp3 $hi+2\nend\norder p end\n", 4, 11,
                "leaves the playable range"},
        BadSong{"unknown effect", kHead + "pattern p\n  1: C-4:sp3 C-4:zz\nend\norder p end\n", 5, 18, "unknown effect 'zz'"},
        BadSong{"volume out of range", kHead + "pattern p\n  1: C-4:v16\nend\norder p end\n", 5, 11, "volume must be a number from 0 to 15"},
        BadSong{"operator value out of range", "instrument a\n  mod mult=16\nend\n", 2, 12, "mult must be a number from 0 to 15"},
        BadSong{"unknown operator setting", "instrument a\n  car loud=3\nend\n", 2, 7, "unknown operator setting 'loud'"},
        BadSong{"unknown instrument", kHead + "pattern p\n  1: @b C-4:sp3\nend\norder p end\n", 5, 6, "unknown instrument 'b'"},
        BadSong{"unknown phrase", kHead + "pattern p\n  1: C-4:sp3 $nope\nend\norder p end\n", 5, 14, "unknown phrase 'nope'"},
        BadSong{"track too long", kHead + "pattern p rows=2\n  1: C-4:sp3 . .\nend\norder p end\n", 5, 16, "channel 1 has 3 rows"},
        BadSong{"channel given twice", kHead + "pattern p\n  1: C-4:sp3\n  1: .\nend\norder p end\n", 6, 3, "channel 1 is given twice"},
        BadSong{"missing end", kHead + "pattern p\n  1: C-4:sp3\n", 4, 1, "'pattern' block has no 'end'"},
        BadSong{"unmatched bracket", kHead + "pattern p\n  1: C-4:sp3 [ C-4 .\nend\norder p end\n", 5, 14, "'[' without a matching ']'"},
        BadSong{"unknown pattern in order", kHead + "pattern p\n  1: C-4:sp3\nend\norder p q end\n", 7, 9, "unknown pattern 'q'"},
        BadSong{"no order list", kHead + "pattern p\n  1: C-4:sp3\nend\n", 7, 1, "no order list"},
        BadSong{"first row sets no speed", kHead + "pattern p\n  1: C-4 .:sp3\nend\norder p end\n", 7, 7, "must set the speed"},
        BadSong{"speed hidden in an instrument cell", kHead + "pattern p\n  1: @a\nend\norder p end\n", 7, 7, "must set the speed"},
        BadSong{"26 patterns", kHead + Patterns(26) + "order p0 end\n", 79, 9, "the player loads only 25"},
        BadSong{"50 orders with a loop", kHead + Patterns(1) + "order loop" + Orders(50).substr(5) + " end\n", 7, 159,
                "at most 49 orders with a loop"},
        BadSong{"51 orders", kHead + Patterns(1) + Orders(51) + " end\n", 7, 157, "at most 50 orders"},
        BadSong{"loop target beyond the patterns", kHead + Patterns(1) + "order p0 p0 loop p0 end\n", 7, 13,
                "at least 3 patterns"},
        BadSong{"slide past the F-number limit", kHead + "pattern p\n  1: B-4:sp3 .:u15*26\nend\norder p end\n", 5, 14,
                "below 1024"},
        BadSong{"slide below zero", kHead + "pattern p\n  1: C#0:sp3 .:d15*25\nend\norder p end\n", 5, 14, "below 0"},
        BadSong{"slide carried over the loop",
                kHead + "pattern p\n  1: B-4:sp3 .:u15*20\nend\npattern q\n  1: .:u15*5\nend\norder p loop q end\n", 8, 6,
                "below 1024"},
        BadSong{"loop with nothing after it", kHead + Patterns(1) + "order p0 loop end\n", 7, 10, "'loop' must be followed"},
        BadSong{"repeats of repeats",
                kHead + "pattern p\n  1: C-4:sp3 [ [ [ [ [ C-4 ]*64 ]*64 ]*64 ]*64 ]*64\nend\norder p end\n", 5, 24,
                "4096 rows or more"},
        BadSong{"groups nested too deeply",
                kHead + "pattern p\n  1: C-4:sp3 " + Repeated("[ ", 17) + "C-4 " + Repeated("] ", 17) + "\nend\norder p end\n",
                5, 46, "nested too deeply"}),
    [](const testing::TestParamInfo<BadSong>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Each phrase is 64 times the one before: far more rows than are ever played, so the
// compiler expands no further than a pattern can use.
TEST(SongLimits, RepeatsOfRepeatsStopWhereNoRowIsPlayed) {
  const std::string source = kHead +
                             "phrase a C-4*64 end\nphrase b $a*64 end\nphrase c $b*64 end\nphrase d $c*64 end\n"
                             "pattern p\n  1: C-4:sp3 $d ~\nend\norder p end\n";
  const std::vector<std::uint8_t> image = songc::EncodeSong(songc::ParseSong(source));
  EXPECT_EQ(image[songc::kPatternOffset + 63 * 9 * 2], 48) << "the last row is the phrase's C-4";
  // Empty groups inside one another give no rows, at once (not 6 x 64^4 empty passes).
  const std::string empty = kHead + "pattern p\n  1: C-4:sp3 [ [ [ [ [ ]*6 ]*64 ]*64 ]*64 ]*64 ~\nend\norder p end\n";
  EXPECT_EQ(songc::EncodeSong(songc::ParseSong(empty))[songc::kPatternOffset], 48);
}

// Raw images as another tool might leave them: the checks the player's loader needs.
TEST(CheckImage, RefusesOrderListsThePlayerMisreads) {
  auto image = [](std::size_t patterns, std::initializer_list<std::uint8_t> orders) {
    std::vector<std::uint8_t> bytes(songc::kPatternOffset + patterns * songc::kPatternBytes, 0);
    std::fill_n(bytes.begin() + songc::kOrderOffset, songc::kOrderBytes, 0xFF);
    std::copy(orders.begin(), orders.end(), bytes.begin() + songc::kOrderOffset);
    return bytes;
  };
  EXPECT_FALSE(songc::CheckImage(image(2, {0, 1, 0x80})));
  EXPECT_NE(songc::CheckImage(image(2, {0x80, 0}))->find("first order"), std::string::npos);
  EXPECT_NE(songc::CheckImage(image(2, {0, 0x80, 0x81}))->find("follow another jump"), std::string::npos);
  EXPECT_NE(songc::CheckImage(image(2, {0, 1, 0x82}))->find("at least 3 patterns"), std::string::npos);
  EXPECT_NE(songc::CheckImage(image(2, {0, 2}))->find("not in the file"), std::string::npos);
  EXPECT_NE(songc::CheckImage(image(0, {}))->find("1587 bytes"), std::string::npos);
  EXPECT_NE(songc::CheckImage(image(26, {0}))->find("only 25"), std::string::npos);
}

}  // namespace
