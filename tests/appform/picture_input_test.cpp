// Input into a fixed picture: the value after each key sequence, the literals filled in
// on their own, the beep on an empty Backspace, and the form's telephone template.
#include "appform/picture_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

using namespace appform_test;

// Types key scripts into a picture whose characters decide what each position takes: "0" a digit,
// "A" a letter, a blank anything, while "_" and punctuation fill themselves in. PictureInput is
// given no position and starts at the cursor, so its callers here move the cursor first. Separate
// tests cover Escape, the sound of a refused Backspace, and the telephone entry, which picks its
// own place on the screen.
constexpr int kColumn = 24, kRow = 13;
// Kept as a char to build the expected cells; the calls cast it to a byte, since a signed char
// would hold a negative number here.
constexpr char kFill = '\xF9';

struct PictureCase {
  const char* name;
  std::string picture;
  std::vector<pc::KeyPair> keys;  // Enter follows
  std::string value;
  std::string cells;  // the picture's cells afterwards
  int cursor;         // cursor column relative to the start
};

// Cells of n positions not yet typed.
std::string F(int n) { return std::string(static_cast<std::size_t>(n), kFill); }

class PictureCases : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureCases, ValueCellsAndCursor) {
  const PictureCase& c = GetParam();
  Rig rig;
  for (const pc::KeyPair& key : c.keys) rig.Key(key);
  rig.Key(kEnter);
  rig.con.MoveCursor(kColumn, kRow);
  appform::Answer value;
  appform::PictureInput(rig.con, value, c.picture, static_cast<std::uint8_t>(kFill));
  EXPECT_EQ(value.Str(), c.value);
  EXPECT_EQ(rig.Chars(kColumn, kRow, static_cast<int>(c.picture.size())), c.cells);
  // Unlike in the field editor, the cursor may stand one past the last cell: a complete number of
  // 13 characters leaves it at 13.
  EXPECT_EQ(rig.con.CursorColumn() - kColumn, c.cursor);
}

const std::string kPhone = "(000)000-0000";

// Literals are drawn from the start but enter the value only when input reaches them. After "555"
// the value is "(555)" and the cursor is at 5; Backspace then takes the ")" and the last digit
// together, leaving "(55" and cursor 3, though the ")" stays on the screen.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureCases,
    ::testing::Values(
        PictureCase{"EnterFirstGivesTheLeadingLiteral", kPhone, {}, "(", "(" + F(3) + ")" + F(3) + "-" + F(4), 1},
        PictureCase{"ThirdDigitAlsoFillsTheParenthesis", kPhone, Text("555"), "(555)", "(555)" + F(3) + "-" + F(4), 5},
        PictureCase{"SixthDigitAlsoFillsTheDash", kPhone, Text("555123"), "(555)123-", "(555)123-" + F(4), 9},
        PictureCase{"CompleteNumber", kPhone, Text("5551234567"), "(555)123-4567", "(555)123-4567", 13},
        PictureCase{"KeysAfterTheEndAreIgnored", kPhone, Text("555123456789"), "(555)123-4567", "(555)123-4567", 13},
        PictureCase{"BackspaceAfterTheLiteralTakesItAndTheDigit", kPhone, Text("555") + std::vector{kBackspace}, "(55",
                    "(55" + F(1) + ")" + F(3) + "-" + F(4), 3},
        PictureCase{"BackspaceOnTheLeadingLiteralKeepsIt", kPhone, std::vector{kBackspace}, "(",
                    "(" + F(3) + ")" + F(3) + "-" + F(4), 1},
        PictureCase{"LetterInADigitPositionIsDropped", kPhone, Text("x5"), "(5", "(5" + F(2) + ")" + F(3) + "-" + F(4),
                    2},
        // An extended key is two keys: 0 and Left's 75 ("K") are dropped, Alt+N's 49 is "1".
        PictureCase{"ExtendedKeysAreTwoKeys", kPhone, std::vector{Extended(75), Extended(49)}, "(1",
                    "(1" + F(2) + ")" + F(3) + "-" + F(4), 2},
        PictureCase{"LetterPositionKeepsTheCase", "AA", Text("q7Z"), "qZ", "qZ", 2},
        PictureCase{"UnderscoreIsABlank", "_0", Text("4"), " 4", " 4", 2},
        PictureCase{"AnyPositionTakesEverything", "0 0", Text("1#2"), "1#2", "1#2", 3}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(PictureInput, EscapeEndsLikeEnterAndKeepsWhatWasTyped) {
  Rig rig;
  rig.Type("12");
  rig.Key(kEscape);
  rig.con.MoveCursor(kColumn, kRow);
  appform::Answer value;
  appform::PictureInput(rig.con, value, kPhone, static_cast<std::uint8_t>(kFill));
  EXPECT_EQ(value.Str(), "(12");
}

TEST(PictureInput, BackspaceWithNothingToRemoveBeeps) {
  Rig rig;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> writes;
  // The tracer holds a reference to writes, which is destroyed before rig, so it has to be taken
  // off again before the test ends.
  rig.machine->SetPortTracer(
      [&](pc::Nanos, std::uint16_t port, std::uint16_t value, int) { writes.emplace_back(port, value); });
  rig.Key(kBackspace);
  rig.Key(kEnter);
  rig.con.MoveCursor(kColumn, kRow);
  appform::Answer value;
  const pc::Nanos before = rig.machine->Now();
  appform::PictureInput(rig.con, value, kPhone, static_cast<std::uint8_t>(kFill));
  rig.machine->SetPortTracer({});
  EXPECT_EQ(value.Str(), "(");
  // 440 Hz: divisor 1193181 / 440 = 2711 on PIT channel 2, for 50 ms.
  std::vector<std::uint16_t> pit;
  for (const auto& [port, v] : writes) {
    // Keeps just the data port of channel 2; other port writes made for the sound would upset the
    // count.
    if (port == 0x42) pit.push_back(v);
  }
  // An assertion rather than an expectation, because the next check indexes both entries.
  ASSERT_EQ(pit.size(), 2u);
  // The divisor goes out low byte first: 2711 is 0x0A97, so 0x97 and then 0x0A.
  EXPECT_EQ(pit[0] | pit[1] << 8, 1193181 / 440);
  EXPECT_GE(rig.machine->Now() - before, 50 * pc::kNanosPerMilli);
}

// Blanks stand for untyped digits here: "(555)1" is followed by two blanks, the dash and four
// blanks, 13 cells in all.
TEST(PhoneNumber, TemplateOverTheValue) {
  Rig rig;
  rig.Type("5551");
  rig.Key(kEnter);
  appform::Answer phone;
  appform::EnterPhoneNumber(rig.con, phone);
  EXPECT_EQ(phone.Str(), "(555)1");
  EXPECT_EQ(rig.Chars(kColumn, kRow, 13), "(555)1  -    ");
  // The value in colour 7; the untyped literal stays bright white.
  EXPECT_EQ(rig.Attribute(kColumn, kRow) & 0x0F, 7);
  // Offset 5 is the typed "1" and offset 8 the dash that input has not reached. The mask keeps the
  // foreground colour.
  EXPECT_EQ(rig.Attribute(kColumn + 5, kRow) & 0x0F, 7);
  EXPECT_EQ(rig.Attribute(kColumn + 8, kRow) & 0x0F, 15);
}

}  // namespace
