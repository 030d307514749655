/*
 * Writes texts containing pipe colour codes to a console on a virtual machine and checks the
 * resulting attribute, the visible characters and the cursor. A code is the bar and up to two
 * characters after it, which vanish from the output whether or not they form a usable number.
 * ReadPipeNumber, which turns such characters into a value or nothing, is tested apart from the
 * console.
 */
#include "console/pipe_text.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace console {
namespace {

class PipeTextTest : public ::testing::Test {
 protected:
  std::string Row(int y, int width) const {
    std::string text;
    for (int x = 1; x <= width; ++x) text += static_cast<char>(machine->Video()[(y - 1) * 160 + (x - 1) * 2]);
    return text;
  }
  std::uint8_t AttributeAt(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2 + 1]; }

  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  Console console{*machine};
};

struct PipeCase {
  std::string text;
  std::uint8_t attribute_after;  // starting from 9Ch: blink, blue background, light red
  std::string printed;           // what the first columns of row 1 show afterwards
};

class PipeCodeTest : public PipeTextTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(PipeCodeTest, SetsColourAndPrintsOnlyText) {
  const PipeCase& c = GetParam();
  // Starting with blink set shows the difference between codes that clear it and codes that keep
  // it.
  console.TextAttribute = 0x9C;
  WritePipeText(console, c.text);
  EXPECT_EQ(console.TextAttribute, c.attribute_after) << c.text;
  // The padding demands blanks after the printed text, so a code character that leaked out would
  // show.
  EXPECT_EQ(Row(1, 4), (c.printed + "    ").substr(0, 4)) << c.text;
  EXPECT_EQ(console.CursorColumn(), static_cast<int>(c.printed.size()) + 1) << c.text;
}

// From 9Ch, |07 keeps background 1 and gives 17h. |22 selects background 22 - 16 = 6 and keeps
// blink and foreground, giving ECh. |-1 reads as 255, which selects nothing.
INSTANTIATE_TEST_SUITE_P(Codes, PipeCodeTest,
                         ::testing::Values(
                             // foreground codes clear the blink bit, background codes keep it
                             PipeCase{"|07", 0x17, ""}, PipeCase{"|15", 0x1F, ""}, PipeCase{"|00", 0x10, ""},
                             PipeCase{"|16", 0x8C, ""}, PipeCase{"|22", 0xEC, ""},
                             // values that select nothing and print nothing
                             PipeCase{"|23", 0x9C, ""}, PipeCase{"|99", 0x9C, ""}, PipeCase{"|ab", 0x9C, ""},
                             PipeCase{"|-1", 0x9C, ""}, PipeCase{"|  ", 0x9C, ""}, PipeCase{"|5 ", 0x9C, ""},
                             PipeCase{"|-$", 0x9C, ""},
                             // the number rule: leading blank, sign, hexadecimal
                             PipeCase{"| 5", 0x15, ""}, PipeCase{"|+3", 0x13, ""}, PipeCase{"|$F", 0x1F, ""},
                             PipeCase{"|$f", 0x1F, ""}, PipeCase{"|$1x", 0x11, "x"},
                             // codes cut short by the end of the text
                             PipeCase{"AB|", 0x9C, "AB"}, PipeCase{"AB|5", 0x15, "AB"},
                             // the second bar is part of the first code, so the 7 prints
                             PipeCase{"||07", 0x9C, "7"}, PipeCase{"|16A", 0x8C, "A"}, PipeCase{"", 0x9C, ""}));

TEST_F(PipeTextTest, EachCharacterTakesTheColourInForceWhenWritten) {
  // |15 turns the attribute into 0Fh and |17 adds background 1, so W is 1Fh while R keeps 04h.
  WritePipeText(console, "|04R|15|17W");
  EXPECT_EQ(Row(1, 2), "RW");
  EXPECT_EQ(AttributeAt(1, 1), 0x04);
  EXPECT_EQ(AttributeAt(2, 1), 0x1F);
}

TEST_F(PipeTextTest, ControlCharactersActThroughTheConsole) {
  WritePipeText(console, "AB\bC\r\nD");
  EXPECT_EQ(Row(1, 2), "AC");
  EXPECT_EQ(Row(2, 1), "D");
}

TEST_F(PipeTextTest, PipeLineEndsTheLine) {
  WritePipeLine(console, "|02hi");
  EXPECT_EQ(Row(1, 2), "hi");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 2);
}

TEST(ReadPipeNumber, ReadsTheWholeFieldOrNothing) {
  struct Case {
    std::string digits;
    std::optional<std::uint8_t> value;
  } cases[] = {
      {"07", 7}, {" 7", 7}, {"-1", 255}, {"-5", 251}, {"$F", 15}, {"$a", 10}, {"99", 99}, {"", std::nullopt},
      {" ", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt}, {"|0", std::nullopt}, {"7 ", std::nullopt},
      {"1a", std::nullopt}, {"$G", std::nullopt}, {"+", std::nullopt},
  };
  // Negative numbers wrap to 8 bits, -1 to 255 and -5 to 251. A blank may lead but not trail, and
  // a sign or $ needs a digit after it.
  for (const Case& c : cases) EXPECT_EQ(ReadPipeNumber(c.digits), c.value) << '"' << c.digits << '"';
}

}  // namespace
}  // namespace console
