// The field editor: the value it returns, the cells it leaves, where the cursor stands
// and the key that ended the edit.
#include "appform/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appform/char_set.h"
#include "form_fixture.h"

namespace {

using namespace appform_test;
using appform::CharSet;

// Drives the field editor with key scripts that are queued in full before the call, so each edit
// runs straight through to the key that ends it. Table cases share one body and end on Enter;
// separate tests cover the other ending keys, the character filter, the untouched attributes and
// the cursor shape. The last tests check the helpers that draw a finished value, repeat a
// character and hold character sets as bit maps. A script lacking an ending key runs dry, and the
// fixture then stops the run with code 124.
constexpr int kColumn = 10, kRow = 5;

struct EditCase {
  const char* name;
  std::string initial;
  int maximum;
  // Zero-based cell to start on; -1 means after the text, or the last cell if the text fills the
  // field. A cell past the text is pulled back to its end: 4 on "ab" starts at 2.
  int cursor;
  bool insert;
  // Empty shows the text itself. Otherwise only the first mask character is drawn while the value
  // keeps the real text: "*#" with abc typed shows "***".
  std::string mask;
  std::vector<pc::KeyPair> keys;  // Enter is added at the end
  std::string value;
  std::string cells;  // the field's cells afterwards, fill "."
  int position;       // cursor cell when the edit ended
};

// Gives a list even for a single key, so that it joins with Text through the fixture's operator+.
// A negative count would become a huge size in the cast.
std::vector<pc::KeyPair> K(pc::KeyPair key, int times = 1) {
  return std::vector<pc::KeyPair>(static_cast<std::size_t>(times), key);
}

class LineEditorCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorCases, EndsWithValueCellsAndCursor) {
  const EditCase& c = GetParam();
  Rig rig;
  for (const pc::KeyPair& key : c.keys) rig.Key(key);
  rig.Key(kEnter);
  // Starts at a code no ending key reports, so the last check can pass only if the editor sets it.
  std::uint8_t end_key = 0;
  const appform::Answer value =
      appform::LineEditor(rig.con, kColumn, kRow, c.initial, ".", c.mask, static_cast<std::int16_t>(c.maximum),
                          static_cast<std::int16_t>(c.cursor), appform::PrintableChars, c.insert ? 1 : 0, end_key);
  EXPECT_EQ(value.Str(), c.value);
  // Reads exactly maximum cells, so the expected string of a case must be padded with the fill to
  // that length.
  EXPECT_EQ(rig.Chars(kColumn, kRow, c.maximum), c.cells);
  EXPECT_EQ(rig.con.CursorColumn() - kColumn, c.position);
  EXPECT_EQ(end_key, appform::kEndEnter);
}

// Backspace depends on whether the field is full. "abcde" in 5 cells starts with the cursor on the
// "e" in cell 4; Backspace removes that "e" and the cursor stays at 4, now just after the text.
// "abcd" in 6 cells starts in the free cell 4, so Backspace removes the "d" before it and moves to
// 3. In HomeAndEnd the "0" goes in at cell 0, End moves to 4, and "9" fills the last cell, where
// the cursor stays.
INSTANTIATE_TEST_SUITE_P(
    Edits, LineEditorCases,
    ::testing::Values(
        EditCase{"LongInitialIsCut", "abcdefgh", 5, -1, true, "", {}, "abcde", "abcde", 4},
        EditCase{"CursorMinusOneOnFullFieldStandsOnLastCell", "abcde", 5, -1, true, "", {}, "abcde", "abcde", 4},
        EditCase{"CursorPastTextGoesToItsEnd", "ab", 5, 4, true, "", {}, "ab", "ab...", 2},
        EditCase{"TypingIntoLastCellLeavesCursorThere", "", 3, -1, true, "", Text("xyz"), "xyz", "xyz", 2},
        EditCase{"FullFieldInsertDropsTheKey", "", 3, -1, true, "", Text("xyzw"), "xyz", "xyz", 2},
        EditCase{"FullFieldOverwriteReplacesLast", "", 3, -1, false, "", Text("xyzw"), "xyw", "xyw", 2},
        EditCase{"InsertInTheMiddle", "ace", 6, 1, true, "", Text("b"), "abce", "abce..", 2},
        EditCase{"OverwriteInTheMiddle", "ace", 6, 1, false, "", Text("X"), "aXe", "aXe...", 2},
        EditCase{"InsToggleSwitchesToOverwrite", "ace", 6, 1, true, "", K(Extended(kIns)) + Text("X"), "aXe", "aXe...",
                 2},
        EditCase{"BackspaceOnLastCellOfFullFieldRemovesThatCharacter", "abcde", 5, -1, true, "", K(kBackspace), "abcd",
                 "abcd.", 4},
        EditCase{"BackspaceRemovesTheCharacterBefore", "abcd", 6, -1, true, "", K(kBackspace), "abc", "abc...", 3},
        EditCase{"BackspaceInTheMiddleShiftsTheRest", "abcd", 6, 2, true, "", K(kBackspace), "acd", "acd...", 1},
        EditCase{"BackspaceAtStartChangesNothing", "abc", 6, 0, true, "", K(kBackspace), "abc", "abc...", 0},
        EditCase{"DelAtEndChangesNothing", "abc", 6, -1, true, "", K(Extended(kDel)), "abc", "abc...", 3},
        EditCase{"DelRemovesUnderTheCursor", "abc", 6, 0, true, "", K(Extended(kDel)), "bc", "bc....", 0},
        EditCase{"CtrlYOnEmptyFieldRewritesCellZero", "", 4, -1, true, "", K(kCtrlY), "", "....", 0},
        EditCase{"CtrlYClearsTheText", "abc", 4, -1, true, "", K(kCtrlY) + Text("z"), "z", "z...", 1},
        EditCase{"MaskShowsOnlyMaskCharacters", "", 6, -1, true, "*#", Text("abc"), "abc", "***...", 3},
        EditCase{"MaskedBackspace", "", 6, -1, true, "*", Text("abc") + K(kBackspace), "ab", "**....", 2},
        EditCase{"MaskedBackspaceToEmpty", "", 6, -1, true, "*", Text("a") + K(kBackspace), "", "......", 0},
        EditCase{"LeftAndRightStayInside", "ab", 4, 0, true, "",
                 K(Extended(kLeft)) + K(Extended(kRight), 5) + Text("c"), "abc", "abc.", 3},
        EditCase{"RightStopsBeforeThePastEndOfAFullField", "abc", 3, 0, true, "", K(Extended(kRight), 5), "abc", "abc",
                 2},
        EditCase{"HomeAndEnd", "abc", 5, -1, true, "", K(Extended(kHome)) + Text("0") + K(Extended(kEnd)) + Text("9"),
                 "0abc9", "0abc9", 4},
        EditCase{"EndOnFullFieldStopsOnLastCell", "abc", 3, 0, true, "", K(Extended(kEnd)), "abc", "abc", 2},
        // Left's scan code is the code of "K": it must never be typed.
        EditCase{"ScanCodeIsNeverTyped", "", 5, -1, true, "", K(Extended(kLeft)) + K(Extended(49)), "", ".....", 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Ordinary keys report their character code and extended keys their scan code: Esc is the pair 27,
// 1 and gives 27, while Up is 0, 72 and gives 72.
TEST(LineEditor, KeysThatEndTheEditReportTheirCode) {
  const std::vector<std::pair<pc::KeyPair, std::uint8_t>> cases{{kEscape, 27},         {kTab, 9},
                                                                {kEnter, 13},          {Extended(kUp), 72},
                                                                {Extended(kPgUp), 73}, {Extended(kDown), 80},
                                                                {Extended(kPgDn), 81}, {Extended(kF1), 59},
                                                                {Extended(kF10), 68}};
  for (const auto& [key, code] : cases) {
    // A new machine for each key keeps cells and leftover keys of one edit out of the next.
    Rig rig;
    rig.Type("hi");
    rig.Key(key);
    std::uint8_t end_key = 0;
    const appform::Answer value =
        appform::LineEditor(rig.con, kColumn, kRow, "was", ".", "", 8, -1, appform::PrintableChars, 1, end_key);
    EXPECT_EQ(end_key, code);
    // Whichever key ends the edit, the text as it stands comes back (Esc too).
    EXPECT_EQ(value.Str(), "washi") << int(code);
    // The whole script has been handed over, the ending key included.
    EXPECT_TRUE(rig.keys.Empty());
  }
}

// LetterChars is the unbroken range 65 to 122, so "[", "_" and "`", which lie between "Z" and "a",
// pass. "{" is 123 and is dropped along with the digits.
TEST(LineEditor, FiltersThroughTheAllowedSet) {
  Rig rig;
  rig.Type("1a[_{Z9z`");
  rig.Key(kEnter);
  std::uint8_t end_key = 0;
  const appform::Answer value =
      appform::LineEditor(rig.con, kColumn, kRow, "", ".", "", 20, -1, appform::LetterChars, 1, end_key);
  EXPECT_EQ(value.Str(), "a[_Zz`");
}

TEST(LineEditor, WritesCharactersOnlyAndSetsTheCursorShapeOfTheMode) {
  Rig rig;
  // Colours the field beforehand, so that an editor writing attributes along with characters would
  // be noticed. A row is 160 bytes, two per cell, with the attribute in the second.
  for (int k = 0; k < 6; ++k) rig.machine->Video()[(kRow - 1) * 160 + (kColumn + k - 1) * 2 + 1] = 0x1E;
  rig.Type("ab");
  // The edit starts in insert mode; this switches it to overwrite before Enter, which decides the
  // cursor shape checked at the end.
  rig.Key(Extended(kIns));
  rig.Key(kEnter);
  std::uint8_t end_key = 0;
  appform::LineEditor(rig.con, kColumn, kRow, "", "\xF9", "", 6, -1, appform::PrintableChars, 1, end_key);
  EXPECT_EQ(rig.Chars(kColumn, kRow, 6), "ab\xF9\xF9\xF9\xF9");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rig.Attribute(kColumn + k, kRow), 0x1E);
  // The last pass was in overwrite mode: a full block.
  EXPECT_EQ(rig.machine->GetCrtc().Register(0x0A) & 0x1F, 0);
}

// Six cells are filled but the width is 5, so the sixth "x" must survive. The colour is checked on
// the blanks after "ab" too, not just on the text.
TEST(ShowFieldValue, BlanksTheWidthThenWritesBrightWhiteOnBlack) {
  Rig rig;
  appform::WriteCharsAt(rig.con, 20, 3, "xxxxxx");
  appform::ShowFieldValue(rig.con, 20, 3, 5, "ab");
  EXPECT_EQ(rig.Chars(20, 3, 6), "ab   x");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(rig.Attribute(20 + k, 3), 0x0F);
}

// Just the first character of the text is repeated, a count of 0 still gives one, and an empty
// text repeats a blank.
TEST(RepeatChar, GivesAtLeastOneCharacter) {
  EXPECT_EQ(appform::RepeatChar("xy", 3).Str(), "xxx");
  EXPECT_EQ(appform::RepeatChar("x", 0).Str(), "x");
  EXPECT_EQ(appform::RepeatChar("", 2).Str(), "  ");
}

TEST(CharSets, HoldTheirRangesAndNothingBelowBlank) {
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(appform::PrintableChars.Contains(c), code >= 32) << code;
    EXPECT_EQ(appform::LetterChars.Contains(c), code >= 65 && code <= 122) << code;
    EXPECT_EQ(appform::DigitChars.Contains(c), code >= 48 && code <= 57) << code;
  }
  // Byte 6 covers codes 48 to 55, the digits 0 to 7, so all its bits are set. 8 and 9 are codes 56
  // and 57, bits 0 and 1 of byte 7, which gives 0x03.
  EXPECT_EQ(appform::DigitChars.Bytes()[6], 0xFF);  // bit n mod 8 of byte n div 8
  EXPECT_EQ(appform::DigitChars.Bytes()[7], 0x03);
}

}  // namespace
