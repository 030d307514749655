/*
 * Runs the lightbar menu on a virtual machine with its keys queued beforehand, then compares the
 * returned code and looks for the bar in video memory by its attribute byte. The parameterised
 * cases pair a key sequence with a result; the single tests cover drawing, item lengths and the
 * way the two flavours wait for a key. Keys have to be in the buffer before a menu starts, unless
 * a frontend is attached that types while the menu waits.
 */
#include "console/lightbar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime_stop.h"

namespace console {
namespace {

// Character first, scan code second. A character of 0 marks an extended key, which the console
// delivers in two reads.
constexpr pc::KeyPair kEnter{13, 0x1C}, kSpace{32, 0x39}, kEsc{27, 0x01};
constexpr pc::KeyPair kUp{0, 72}, kDown{0, 80}, kHome{0, 71}, kEnd{0, 79}, kLeft{0, 75}, kRight{0, 77};
constexpr pc::KeyPair kF1{0, 59}, kF2{0, 60}, kF3{0, 61}, kF4{0, 62};
constexpr pc::KeyPair kLetterA{'a', 0x1E}, kDigit1{'1', 0x02};
// Alt combinations whose scan codes equal the codes of Enter, Escape and Space.
constexpr pc::KeyPair kAlt13{0, 13}, kAlt27{0, 27}, kAlt32{0, 32};

// The bar is recognised by attribute alone, so kBar has to differ from kNormal and from the blank
// screen's 07h.
constexpr std::uint8_t kNormal = 0x07, kBar = 0x5D;
constexpr int kColumn = 33, kFirstRow = 13;

class LightbarTest : public ::testing::Test {
 protected:
  void Press(std::initializer_list<pc::KeyPair> keys) {
    for (const pc::KeyPair& key : keys) ASSERT_TRUE(machine->Keyboard().Push(key));
  }
  // Returns the chosen item, counted from 1, or a code for the key that ended the menu, such as 69
  // for Escape.
  std::uint8_t Menu(MenuFlavour flavour, std::uint8_t count, std::uint8_t initial, std::uint8_t leftRight = 0) {
    return LightbarMenu(console, flavour, count, kColumn, kFirstRow, initial, kNormal, kBar, 0, leftRight, items);
  }
  std::uint8_t AttributeAt(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2 + 1]; }
  std::uint8_t CharAt(int x, int y) const { return machine->Video()[(y - 1) * 160 + (x - 1) * 2]; }
  // The item (1-based) whose first cell shows the bar; 0 when none does.
  int BarRow(int count) const {
    // The loop runs on after a hit, so a bar left behind on an earlier item is reported.
    int found = 0;
    for (int k = 1; k <= count; ++k) {
      if (AttributeAt(kColumn, kFirstRow + k - 1) == kBar) {
        EXPECT_EQ(found, 0) << "two bars";
        found = k;
      }
    }
    return found;
  }

  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  Console console{*machine};
  MenuItems items{"one", "two", "three", "four", "five"};
};

struct MenuCase {
  const char* name;
  MenuFlavour flavour;
  std::uint8_t initial;
  std::uint8_t leftRight;
  std::vector<pc::KeyPair> keys;
  std::uint8_t result;
  int bar;  // item under the bar afterwards
};

class MenuKeysTest : public LightbarTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeysTest, ReturnsResultWithBarOnLastItem) {
  const MenuCase& c = GetParam();
  for (const pc::KeyPair& key : c.keys) ASSERT_TRUE(machine->Keyboard().Push(key));
  // The menu returns at the first key that ends it, so a key list must stop there or the buffer
  // check below fails.
  EXPECT_EQ(Menu(c.flavour, 5, c.initial, c.leftRight), c.result);
  EXPECT_EQ(BarRow(5), c.bar);
  EXPECT_TRUE(machine->Keyboard().Empty());  // every key, both bytes of extended ones, consumed
}

constexpr MenuFlavour V = MenuFlavour::Viewer, F = MenuFlavour::Form;

// Moving the bar and returning a code are separate: Escape after one Down from item 3 returns 69
// with the bar on 4. Left and Right return 45 and 46 in mode 1, and F1 to F3 return 70 to 72 in
// the viewer. An Alt key such as {0, 13} must not pass for Enter, though its second read yields
// 13.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(
        MenuCase{"EnterAtOnce", F, 2, 0, {kEnter}, 2, 2}, MenuCase{"SpaceAtOnce", V, 4, 0, {kSpace}, 4, 4},
        MenuCase{"Escape", F, 3, 0, {kDown, kEsc}, 69, 4},
        MenuCase{"UpWrapsToLast", F, 1, 0, {kUp, kEnter}, 5, 5},
        MenuCase{"DownWrapsToFirst", V, 5, 0, {kDown, kEnter}, 1, 1},
        MenuCase{"DownDownUp", F, 1, 0, {kDown, kDown, kUp, kEnter}, 2, 2},
        MenuCase{"HomeAndEnd", F, 3, 0, {kHome, kEnter}, 1, 1}, MenuCase{"End", V, 2, 0, {kEnd, kSpace}, 5, 5},
        MenuCase{"LettersAndDigitsDiscarded", F, 2, 0, {kLetterA, kDigit1, kEnter}, 2, 2},
        MenuCase{"LeftInMode1", F, 1, 1, {kDown, kDown, kLeft}, 45, 3},
        MenuCase{"RightInMode1", V, 3, 1, {kRight}, 46, 3},
        MenuCase{"LeftRightIgnoredInMode0", F, 3, 0, {kLeft, kRight, kEnter}, 3, 3},
        MenuCase{"LeftRightIgnoredInMode2", V, 3, 2, {kLeft, kRight, kEnter}, 3, 3},
        MenuCase{"ViewerF1", V, 2, 0, {kF1}, 70, 2}, MenuCase{"ViewerF2", V, 2, 0, {kDown, kF2}, 71, 3},
        MenuCase{"ViewerF3", V, 2, 0, {kF3}, 72, 2},
        MenuCase{"FormIgnoresF1ToF3", F, 2, 0, {kF1, kF2, kF3, kEnter}, 2, 2},
        MenuCase{"OtherFunctionKeyIgnored", V, 2, 0, {kF4, kEnter}, 2, 2},
        MenuCase{"AltScanCodesLikeEnterIgnoredForm", F, 2, 1, {kAlt13, kAlt27, kAlt32, kDown, kEnter}, 3, 3},
        MenuCase{"AltScanCodesLikeEnterIgnoredViewer", V, 2, 1, {kAlt13, kAlt27, kAlt32, kEnter}, 2, 2}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(LightbarTest, DrawsItemsInTheNormalColourAndLeavesTheMenusState) {
  console.SetWindow(11, 3, 70, 22);  // column and first row are window-relative
  Press({kEnter});
  // Column 5 in a window starting at 11 is screen column 15, and first row 2 in one starting at 3
  // is screen row 4.
  LightbarMenu(console, MenuFlavour::Form, 3, 5, 2, 2, 0x1E, 0x70, 0, 0, items);
  EXPECT_EQ(CharAt(15, 4), 'o');
  EXPECT_EQ(CharAt(15, 6), 't');
  EXPECT_EQ(CharAt(19, 6), 'e');
  EXPECT_EQ(CharAt(15, 7), ' ');  // item 4 is past count
  EXPECT_EQ(AttributeAt(15, 4), 0x1E);
  EXPECT_EQ(AttributeAt(17, 5), 0x70);
  EXPECT_EQ(console.TextAttribute, 0x1E);
  pc::Regs r;
  r.ax = 0x0300;
  machine->Int10(r);
  EXPECT_EQ(r.cx, 0x1400);  // hidden
}

TEST_F(LightbarTest, BarCoversExactlyTheItemsCharacters) {
  // Leading blanks count as characters, so the first bar is four cells wide.
  items = {"  ab", "a longer item"};
  Press({kDown, kDown, kEnter});  // the bar goes to item 2 and wraps back to item 1
  EXPECT_EQ(Menu(MenuFlavour::Form, 2, 1), 1);
  for (int x = kColumn; x < kColumn + 4; ++x) EXPECT_EQ(AttributeAt(x, kFirstRow), kBar) << x;
  EXPECT_EQ(AttributeAt(kColumn + 4, kFirstRow), 0x07);  // the cell after the last character
  for (int x = kColumn; x < kColumn + 13; ++x) EXPECT_EQ(AttributeAt(x, kFirstRow + 1), kNormal) << x;
}

TEST_F(LightbarTest, EmptyItemGetsNoBar) {
  items = {"one", ""};
  Press({kDown, kEnter});
  // An empty item can still be chosen; its bar is simply zero cells long.
  EXPECT_EQ(Menu(MenuFlavour::Viewer, 2, 1), 2);
  EXPECT_EQ(BarRow(2), 0);
}

TEST_F(LightbarTest, ItemsAreCutToEightyCharacters) {
  items = {std::string_view("0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567")};
  Press({kEnter});
  // Drawn from column 1, the 80 kept characters end exactly at the screen's edge; a longer bar
  // would spill into row 2.
  LightbarMenu(console, MenuFlavour::Form, 1, 1, 1, 1, kNormal, kBar, 0, 0, items);
  EXPECT_EQ(AttributeAt(80, 1), kBar);
  EXPECT_EQ(AttributeAt(1, 2), 0x07);  // no bar beyond the 80 characters kept
  EXPECT_EQ(CharAt(1, 2), ' ');
}

// Types a key once the program has waited for one, noting how it waited.
class TypistFrontend : public pc::Frontend {
 public:
  explicit TypistFrontend(pc::KeyPair key) : key_(key) {}
  void WaitForKey(pc::Machine& machine, pc::Nanos deadline, bool blocking) override {
    // An empty list means the first wait, so the test has to come before push_back. Later waits
    // are noted without typing again.
    if (waits_.empty()) machine.Keyboard().Push(key_);
    waits_.push_back(blocking);
    Idle(machine, deadline);
  }
  const std::vector<bool>& Waits() const { return waits_; }

 private:
  pc::KeyPair key_;
  std::vector<bool> waits_;
};

TEST_F(LightbarTest, ViewerPollsForAKeyAndTheFormBlocksInTheRead) {
  for (MenuFlavour flavour : {MenuFlavour::Viewer, MenuFlavour::Form}) {
    TypistFrontend typist(kEnter);
    machine->SetFrontend(&typist);
    std::uint8_t result = 0;
    EXPECT_EQ(MenuKey(console, flavour, 1, 0, result), kMenuChoose);
    // The machine was given a pointer to typist, which dies at the end of this round.
    machine->SetFrontend(nullptr);
    ASSERT_FALSE(typist.Waits().empty());
    EXPECT_EQ(typist.Waits().front(), flavour == MenuFlavour::Form);  // blocking read or a poll
  }
}

TEST_F(LightbarTest, MenuKeyOfTheFormWaitsInTheRead) {
  // Without a frontend a blocking read on an empty buffer ends the program; the form's
  // reader goes straight to that read.
  std::uint8_t result = 0;
  EXPECT_THROW(MenuKey(console, MenuFlavour::Form, 1, 0, result), pc::ProgramExit);
}

}  // namespace
}  // namespace console
