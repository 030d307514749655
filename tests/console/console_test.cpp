/*
 * Drives a console on a virtual PC and checks what arrives in the machine: character and attribute
 * bytes in video memory, speaker port writes, the clock and the keyboard buffer. The fixture gives
 * a test its own machine and console, so no cursor, window or colour carries over to the next
 * test. Calls on the console use window-relative positions, while the helpers read absolute screen
 * cells. The start-up tests build their own machine, because its state has to be set before the
 * console is constructed.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/pstring.h"
#include "pc/ports.h"
#include "pc/runtime_stop.h"

namespace {

struct ConsoleFixture : ::testing::Test {
  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  console::Console con{*machine};

  // A row is 80 cells of character and attribute byte, 160 bytes, and positions count from 1: cell
  // (19, 10) is at 9 * 160 + 18 * 2 = 1476, its attribute at 1477.
  char Char(int x, int y) const { return static_cast<char>(machine->Video()[(y - 1) * 160 + (x - 1) * 2]); }
  std::uint8_t Attr(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2 + 1]; }
  std::string Row(int y, int x1 = 1, int x2 = 80) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += Char(x, y);
    return s;
  }
};

TEST(ConsoleStart, AttributeUnderCursorWithoutBlinkAndTextModeKept) {
  auto m = pc::Machine::Virtual();
  // Byte 1 is the attribute of the top left cell. Bit 7 is blink, so 9Eh comes back as 1Eh.
  m->Video()[1] = 0x9E;
  console::Console con(*m);
  EXPECT_EQ(con.TextAttribute, 0x1E);
  EXPECT_EQ(con.GetVideoMode(), 3);
  EXPECT_EQ(con.WindowLeft(), 1);
  EXPECT_EQ(con.WindowBottom(), 25);
}

TEST(ConsoleStart, AGraphicsModeBecomesMode3) {
  for (auto [mode, expected] : {std::pair{0x13, 3}, {0x07, 7}, {0x01, 1}, {0x04, 3}}) {
    auto m = pc::Machine::Virtual();
    pc::Regs r;
    r.ax = static_cast<std::uint16_t>(mode);
    m->Int10(r);
    console::Console con(*m);
    EXPECT_EQ(con.GetVideoMode(), expected) << mode;
  }
}

TEST_F(ConsoleFixture, SetWindowIgnoresBadBoundsAndHomesTheCursor) {
  struct Case {
    int x1, y1, x2, y2;
    bool taken;
  };
  for (const Case& c : {Case{2, 3, 79, 24, true}, Case{1, 1, 80, 25, true}, Case{0, 1, 80, 25, false},
                        Case{1, 1, 81, 25, false}, Case{1, 1, 80, 26, false}, Case{5, 1, 4, 25, false},
                        Case{1, 9, 80, 8, false}, Case{7, 7, 7, 7, true}}) {
    // Starting from the full window with the cursor at (10, 10) tells the outcomes apart: a taken
    // window homes the cursor to (1, 1), an ignored one leaves it at 10.
    con.SetWindow(1, 1, 80, 25);
    con.MoveCursor(10, 10);
    con.SetWindow(c.x1, c.y1, c.x2, c.y2);
    if (c.taken) {
      EXPECT_EQ(con.WindowLeft(), c.x1);
      EXPECT_EQ(con.WindowBottom(), c.y2);
      EXPECT_EQ(con.CursorColumn(), 1);
      EXPECT_EQ(con.CursorRow(), 1);
    } else {
      EXPECT_EQ(con.WindowLeft(), 1);
      EXPECT_EQ(con.CursorColumn(), 10) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
  }
}

TEST_F(ConsoleFixture, MoveCursorIsRelativeAndIgnoredOutsideTheWindow) {
  con.SetWindow(11, 6, 20, 10);
  con.MoveCursor(3, 2);
  EXPECT_EQ(con.CursorColumn(), 3);
  EXPECT_EQ(con.CursorRow(), 2);
  for (auto [x, y] : {std::pair{11, 1}, {1, 6}, {0, 1}, {1, 0}}) {
    con.MoveCursor(x, y);
    EXPECT_EQ(con.CursorColumn(), 3);
    EXPECT_EQ(con.CursorRow(), 2);
  }
  con.MoveCursor(9, 5);
  con.ConsoleWrite("*");
  EXPECT_EQ(Char(19, 10), '*');
  con.ConsoleWrite("#");  // the window's last cell: the window scrolls up at once
  EXPECT_EQ(Char(20, 9), '#');
  EXPECT_EQ(Char(19, 9), '*');
}

TEST_F(ConsoleFixture, WritesWrapAtTheWindowEdgeAndScrollAtItsBottom) {
  con.TextAttribute = 0x1F;
  con.SetWindow(11, 6, 15, 7);
  // Twelve letters in a 5 by 2 window: j fills the last cell, abcde scrolls away, and kl starts
  // the fresh row, leaving the cursor in column 3.
  con.ConsoleWrite("abcdefghijkl");
  EXPECT_EQ(Row(6, 11, 15), "fghij");
  EXPECT_EQ(Row(7, 11, 15), "kl   ");
  EXPECT_EQ(Attr(13, 7), 0x1F);  // the scrolled-in row is blank in TextAttribute
  EXPECT_EQ(Char(10, 6), ' ');    // nothing outside the window
  EXPECT_EQ(Char(16, 6), ' ');
  EXPECT_EQ(con.CursorColumn(), 3);
  EXPECT_EQ(con.CursorRow(), 2);
}

TEST_F(ConsoleFixture, ControlCharacters) {
  con.SetWindow(5, 3, 30, 10);
  // Backspace moves without erasing: from column 4 two steps lead to b, X replaces it and c stays.
  con.ConsoleWrite("abc\b\bX");
  EXPECT_EQ(Row(3, 5, 7), "aXc");
  con.ConsoleWrite("\rY");
  EXPECT_EQ(Char(5, 3), 'Y');
  con.ConsoleWrite("\nZ");  // LF keeps the column
  EXPECT_EQ(Char(6, 4), 'Z');
  con.ConsoleWriteLine("!");
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(con.CursorRow(), 3);
  con.ConsoleWrite("\b\b");  // BS stops at the window's left column
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(ConsoleFixture, BellSoundsTheSpeakerWithoutMovingTheCursor) {
  std::vector<std::uint16_t> writes;
  machine->SetPortTracer([&](pc::Nanos, std::uint16_t port, std::uint16_t value, int) {
    if (port == pc::port::kSystemControlB) writes.push_back(value);
  });
  const auto before = machine->Now();
  con.ConsoleWrite("\a");
  EXPECT_EQ(con.CursorColumn(), 1);
  ASSERT_EQ(writes.size(), 2u);
  // Bits 0 and 1 gate the timer channel and the speaker: both on first, then both off.
  EXPECT_EQ(writes[0] & 3, 3);
  EXPECT_EQ(writes[1] & 3, 0);
  EXPECT_GT(machine->Now(), before);
}

TEST_F(ConsoleFixture, ColourBits) {
  struct Case {
    std::uint8_t before;
    char op;
    std::uint8_t value;
    std::uint8_t after;
  };
  // A foreground of 0 to 15 clears blink and a larger one sets it: 20 on 17h keeps background 1,
  // takes colour 4 and adds 80h, giving 94h. A background uses its low three bits, 12 becoming 4,
  // and leaves blink alone.
  for (const Case& c : {Case{0x87, 'f', 14, 0x0E}, Case{0x17, 'f', 15, 0x1F}, Case{0x17, 'f', 16 + 4, 0x94},
                        Case{0x17, 'f', 143, 0x9F}, Case{0x8E, 'b', 5, 0xDE}, Case{0x0E, 'b', 12, 0x4E},
                        Case{0x17, 'h', 0, 0x1F}, Case{0x9F, 'l', 0, 0x97}}) {
    con.TextAttribute = c.before;
    switch (c.op) {
      case 'f': con.SetTextColor(c.value); break;
      case 'b': con.SetTextBackground(c.value); break;
      case 'h': con.SetHighIntensity(); break;
      default: con.SetLowIntensity(); break;
    }
    EXPECT_EQ(con.TextAttribute, c.after) << c.op << int(c.value);
  }
}

TEST_F(ConsoleFixture, InsertAndDeleteLineMoveOnlyTheWindowFromTheCursorRow) {
  con.SetWindow(3, 2, 6, 5);
  // Fifteen characters, since a sixteenth would fill the 4 by 4 window and scroll it.
  con.ConsoleWrite("AAAABBBBCCCCDDD");
  con.MoveCursor(2, 2);
  con.TextAttribute = 0x20;
  con.InsertLine();
  EXPECT_EQ(Row(2, 3, 6), "AAAA");
  EXPECT_EQ(Row(3, 3, 6), "    ");
  EXPECT_EQ(Attr(3, 3), 0x20);
  EXPECT_EQ(Row(4, 3, 6), "BBBB");
  EXPECT_EQ(Row(5, 3, 6), "CCCC");
  // The first call removes the blank row, the second BBBB. DDD was pushed out by the insertion and
  // does not return, so row 5 is blank.
  con.DeleteLine();
  con.DeleteLine();
  EXPECT_EQ(Row(3, 3, 6), "CCCC");
  EXPECT_EQ(Row(5, 3, 6), "    ");
  EXPECT_EQ(con.CursorRow(), 2);
}

TEST_F(ConsoleFixture, ClearWindowFillsWithTheAttributeAndHomes) {
  con.ConsoleWrite("xyz");
  con.SetWindow(2, 1, 3, 2);
  con.TextAttribute = 0x4E;
  con.ClearWindow();
  EXPECT_EQ(Row(1, 1, 4), "x   ");
  EXPECT_EQ(Attr(2, 2), 0x4E);
  EXPECT_EQ(Attr(4, 1), 0x07);
}

TEST_F(ConsoleFixture, ExtendedKeysComeInTwoReads) {
  machine->Keyboard().Push({0, 72});
  machine->Keyboard().Push({'a', 0x1E});
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKeyCode(), 0);
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKeyCode(), 72);
  EXPECT_EQ(con.ReadKeyCode(), 'a');
  machine->Keyboard().Push({'b', 0x30});
  con.FlushKeyboard();
  EXPECT_FALSE(con.KeyWaiting());
  // A flush drops whole keys: also the scan code of one whose first byte was read.
  machine->Keyboard().Push({0, 80});
  EXPECT_EQ(con.ReadKeyCode(), 0);
  con.FlushKeyboard();
  EXPECT_FALSE(con.KeyWaiting());
}

TEST_F(ConsoleFixture, SpeakerToneIgnoresLowFrequencies) {
  // 1193181 / 18 is 66287, too large for the timer's 16-bit divisor; 2000 Hz gives 596.
  con.SpeakerTone(18);
  EXPECT_FALSE(machine->Speaker().sounding);
  con.SpeakerTone(2000);
  EXPECT_TRUE(machine->Speaker().sounding);
  EXPECT_EQ(machine->Speaker().divisor, 1193181 / 2000);
  con.SpeakerOff();
  EXPECT_FALSE(machine->Speaker().sounding);
}

TEST_F(ConsoleFixture, WaitRetraceTakesOneFrame) {
  // The first wait lines up with a retrace, so that the second spans one whole frame.
  con.WaitRetrace();
  const auto frames = machine->FrameCount();
  con.WaitRetrace();
  EXPECT_EQ(machine->FrameCount(), frames + 1);
}

TEST(PString, KeepsTheFirstCharacters) {
  console::PString<3> s("abcdef");
  EXPECT_EQ(s.View(), "abc");
  s = "x";
  // One character plus three exceeds the capacity of 3, so w is dropped. At counts from 1.
  s.Append("yzw");
  EXPECT_EQ(s.View(), "xyz");
  EXPECT_EQ(s.At(2), 'y');
}

}  // namespace
