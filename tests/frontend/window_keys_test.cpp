// SDL keys to BIOS pairs: the same pairs the terminal and the key scripts give.
#include <gtest/gtest.h>

#include "frontend/keys.h"
#include "frontend/window_keys.h"

namespace frontend {
namespace {

TEST(WindowKeysTest, KeyPressesGiveBiosPairs) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    std::optional<pc::KeyPair> expected;
  };
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, pc::KeyPair{0x0D, 0x1C}},
      {SDLK_KP_ENTER, KMOD_NUM, pc::KeyPair{0x0D, 0x1C}},
      {SDLK_ESCAPE, KMOD_NONE, pc::KeyPair{0x1B, 0x01}},
      {SDLK_TAB, KMOD_NONE, pc::KeyPair{0x09, 0x0F}},
      {SDLK_BACKSPACE, KMOD_NONE, pc::KeyPair{0x08, 0x0E}},
      {SDLK_UP, KMOD_NONE, pc::KeyPair{0, 72}},
      {SDLK_DOWN, KMOD_NONE, pc::KeyPair{0, 80}},
      {SDLK_LEFT, KMOD_NONE, pc::KeyPair{0, 75}},
      {SDLK_RIGHT, KMOD_NONE, pc::KeyPair{0, 77}},
      {SDLK_HOME, KMOD_NONE, pc::KeyPair{0, 71}},
      {SDLK_END, KMOD_NONE, pc::KeyPair{0, 79}},
      {SDLK_PAGEUP, KMOD_NONE, pc::KeyPair{0, 73}},
      {SDLK_PAGEDOWN, KMOD_NONE, pc::KeyPair{0, 81}},
      {SDLK_INSERT, KMOD_NONE, pc::KeyPair{0, 82}},
      {SDLK_DELETE, KMOD_NONE, pc::KeyPair{0, 83}},
      {SDLK_F1, KMOD_NONE, pc::KeyPair{0, 59}},
      {SDLK_F10, KMOD_NONE, pc::KeyPair{0, 68}},
      {SDLK_F11, KMOD_NONE, std::nullopt},  // no such key on the programs' keyboard
      {SDLK_x, KMOD_LALT, pc::KeyPair{0, 0x2D}},
      {SDLK_x, KMOD_RALT, pc::KeyPair{0, 0x2D}},
      {SDLK_1, KMOD_LALT, pc::KeyPair{0, 0x78}},
      {SDLK_0, KMOD_LALT, pc::KeyPair{0, 0x81}},
      {SDLK_y, KMOD_LCTRL, pc::KeyPair{0x19, 0x15}},
      {SDLK_a, KMOD_RCTRL, pc::KeyPair{0x01, 0x1E}},
      {SDLK_a, KMOD_NONE, std::nullopt},                       // typed text arrives separately
      {SDLK_q, static_cast<Uint16>(KMOD_RALT | KMOD_MODE), std::nullopt},  // AltGr types
      {SDLK_KP_8, KMOD_NONE, pc::KeyPair{0, 72}},  // the keypad's arrows with Num Lock off
      {SDLK_KP_3, KMOD_NONE, pc::KeyPair{0, 81}},
      {SDLK_KP_8, KMOD_NUM, std::nullopt},         // with Num Lock on it types a digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiosKeyForSdl(c.key, c.mod), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

TEST(WindowKeysTest, AltEnterTogglesFullScreen) {
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, static_cast<Uint16>(KMOD_LALT | KMOD_LCTRL)));
}

TEST(WindowKeysTest, WheelStepsAreUpAndDownKeys) {
  const pc::KeyPair up{0, 72}, down{0, 80};
  struct Case {
    Sint32 y;
    Uint32 direction;
    std::vector<pc::KeyPair> keys;
  };
  const Case cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, {up}},
      {-2, SDL_MOUSEWHEEL_NORMAL, {down, down}},
      {1, SDL_MOUSEWHEEL_FLIPPED, {down}},  // "natural" scrolling arrives mirrored
      {-40, SDL_MOUSEWHEEL_NORMAL, {down, down, down}},  // a flick: a few keys, not a full buffer
      {0, SDL_MOUSEWHEEL_NORMAL, {}},  // sideways only
  };
  for (const Case& c : cases) EXPECT_EQ(BiosKeysForWheel(c.y, c.direction), c.keys) << c.y << " " << c.direction;
}

TEST(WindowKeysTest, TextBecomesCp437Keys) {
  EXPECT_EQ(BiosKeysForText("a"), (std::vector<pc::KeyPair>{CharKey('a')}));
  EXPECT_EQ(BiosKeysForText(" "), (std::vector<pc::KeyPair>{pc::KeyPair{0x20, 0x39}}));
  EXPECT_EQ(BiosKeysForText("A?"), (std::vector<pc::KeyPair>{pc::KeyPair{'A', 0x1E}, pc::KeyPair{'?', 0x35}}));
  EXPECT_EQ(BiosKeysForText("\xC3\xA9"), (std::vector<pc::KeyPair>{CharKey(0x82)}));  // é
  EXPECT_EQ(BiosKeysForText("\xE2\x95\x90"), (std::vector<pc::KeyPair>{CharKey(0xCD)}));  // ═
  EXPECT_TRUE(BiosKeysForText("\xE2\x82\xAC").empty());  // € is not in code page 437
}

TEST(WindowKeysTest, TextWithAltOrCtrlBelongsToTheKeyPress) {
  EXPECT_TRUE(TextBelongsToKeyPress(KMOD_LALT));
  EXPECT_TRUE(TextBelongsToKeyPress(KMOD_LCTRL));
  EXPECT_FALSE(TextBelongsToKeyPress(KMOD_LSHIFT));
  EXPECT_FALSE(TextBelongsToKeyPress(static_cast<Uint16>(KMOD_RALT | KMOD_MODE)));
}

}  // namespace
}  // namespace frontend
