#include "console/cell_writers.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_out.h"
#include "pc/machine.h"

namespace console {
namespace {

class WritersTest : public ::testing::Test {
 protected:
  std::uint8_t CharAt(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2]; }
  std::uint8_t AttributeAt(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2 + 1]; }
  void ClearScreen() {  // through the BIOS, so the console keeps its window
    pc::Regs r;
    r.ax = 0x0003;
    machine->Int10(r);
  }
  int CellsChanged() const {
    int changed = 0;
    for (std::size_t i = 0; i < pc::kVideoBytes; i += 2) {
      changed += machine->Video()[i] != ' ' || machine->Video()[i + 1] != 0x07;
    }
    return changed;
  }

  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  Console console{*machine};
};

TEST_F(WritersTest, WriteAtStopsAtTheScreensRightEdge) {
  console.TextAttribute = 0x1E;
  console.MoveCursor(3, 4);
  WriteAt(console, 75, 1, "0123456789");
  for (int x = 75; x <= 80; ++x) {
    EXPECT_EQ(CharAt(x, 1), '0' + (x - 75));
    EXPECT_EQ(AttributeAt(x, 1), 0x1E);
  }
  EXPECT_EQ(CharAt(1, 2), ' ');
  EXPECT_EQ(CellsChanged(), 6);
  EXPECT_EQ(console.CursorColumn(), 3);  // the cursor stays where it was
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.TextAttribute, 0x1E);
}

TEST_F(WritersTest, WriteAtIsRelativeToTheWindowAndClipsOnlyRightAndBottom) {
  console.SetWindow(10, 5, 30, 10);
  struct Case {
    int x, y;
    int screen_x, screen_y;  // 0: nothing written
    int stored;
  } cases[] = {
      {1, 1, 10, 5, 20},     // the window's top left
      {21, 6, 30, 10, 20},   // the last cell of the window: the text runs on past its right edge
      {22, 1, 0, 0, 0},      // right of the window
      {1, 7, 0, 0, 0},       // below the window
      {0, 0, 9, 4, 20},      // left of and above the window: not tested
      {250, 1, 3, 5, 20},    // 8-bit arithmetic: 250 + 9 wraps to column 3
      {240, 1, 0, 0, 0},     // column 249: right of the window
  };
  const std::string text = "ABCDEFGHIJKLMNOPQRST";
  for (const Case& c : cases) {
    ClearScreen();
    WriteAt(console, c.x, c.y, text);
    EXPECT_EQ(CellsChanged(), c.stored) << c.x << "," << c.y;
    if (c.stored > 0) {
      EXPECT_EQ(CharAt(c.screen_x, c.screen_y), 'A') << c.x << "," << c.y;
      EXPECT_EQ(CharAt(c.screen_x + c.stored - 1, c.screen_y), text[c.stored - 1]) << c.x << "," << c.y;
    }
  }
}

TEST_F(WritersTest, WriteAtColumnZeroOfTheFirstRowDropsTheCellBeforeVideoMemory) {
  WriteAt(console, 0, 1, "AB");  // 'A' would land before B800h:0000
  EXPECT_EQ(CharAt(1, 1), 'B');
  EXPECT_EQ(CellsChanged(), 1);
  WriteAt(console, 0, 2, "CD");  // column 0 of row 2 is the last cell of row 1
  EXPECT_EQ(CharAt(80, 1), 'C');
  EXPECT_EQ(CharAt(1, 2), 'D');
}

TEST_F(WritersTest, WriteAtOfAnEmptyTextWritesNothing) {
  WriteAt(console, 1, 1, "");
  EXPECT_EQ(CellsChanged(), 0);
}

TEST_F(WritersTest, PaintAttributesRunsOnIntoTheNextRowAndKeepsCharacters) {
  WriteAt(console, 78, 3, "xyz");
  PaintAttributes(console, 78, 3, 5, 0x5D);
  for (int x = 78; x <= 80; ++x) {
    EXPECT_EQ(AttributeAt(x, 3), 0x5D);
    EXPECT_EQ(CharAt(x, 3), "xyz"[x - 78]);
  }
  EXPECT_EQ(AttributeAt(1, 4), 0x5D);
  EXPECT_EQ(AttributeAt(2, 4), 0x5D);
  EXPECT_EQ(AttributeAt(3, 4), 0x07);
  EXPECT_EQ(AttributeAt(77, 3), 0x07);
}

TEST_F(WritersTest, PaintAttributesClipsLikeWriteAt) {
  console.SetWindow(10, 5, 30, 10);
  PaintAttributes(console, 22, 1, 3, 0x70);  // right of the window
  PaintAttributes(console, 1, 7, 3, 0x70);   // below it
  PaintAttributes(console, 1, 1, 0, 0x70);   // count 0
  EXPECT_EQ(CellsChanged(), 0);
  PaintAttributes(console, 21, 6, 80, 0x70);  // from the window's last cell, 80 cells on
  EXPECT_EQ(CellsChanged(), 80);
  EXPECT_EQ(AttributeAt(30, 10), 0x70);
  EXPECT_EQ(AttributeAt(29, 11), 0x70);
  EXPECT_EQ(AttributeAt(30, 11), 0x07);
}

TEST_F(WritersTest, PaintAttributesAboveTheScreenIsDropped) {
  PaintAttributes(console, 0, 0, 80, 0x70);  // row 0 lies outside the 32 KB: nothing changes
  EXPECT_EQ(CellsChanged(), 0);
}

TEST(RightChars, GivesTheLastCharacters) {
  struct Case {
    std::string text;
    int n;
    std::string result;
  } cases[] = {
      {"PLAY.BAT", 4, ".BAT"}, {"", 4, ""}, {"PLAY.BAT", 0, ""}, {"PLAY.BAT", -1, ""}, {"PLAY.BAT", 8, "PLAY.BAT"},
      {"COM", 4, "COM"},  // longer than the text: the text itself, never a four-character extension
      {"A", 127, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RightChars(c.text, static_cast<std::int8_t>(c.n)).View(), c.result) << c.text << " " << c.n;
  }
}

TEST(CursorShapes, EachSetsItsScanLines) {
  auto machine = pc::Machine::Virtual();
  Console console(*machine);
  struct Case {
    void (*shape)(Console&);
    std::uint16_t lines;  // first << 8 | last
  } cases[] = {{HideCursor, 0x1400}, {NormalCursor, 0x0607}, {InsertCursor, 0x0607}, {OverwriteCursor, 0x0007}};
  for (const Case& c : cases) {
    console.SetCursorShape(3, 4);
    c.shape(console);
    pc::Regs r;
    r.ax = 0x0300;
    machine->Int10(r);
    EXPECT_EQ(r.cx, c.lines);
  }
}

}  // namespace
}  // namespace console
