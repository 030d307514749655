/*
 * Translates SDL key presses, typed text and wheel turns into BIOS key pairs. A key reaches the
 * program by one of two routes: BiosKeyForSdl takes named keys and Alt or Ctrl combinations, and
 * BiosKeysForText takes characters. TextBelongsToKeyPress keeps the routes apart, so the modifier
 * tests here must agree with each other. The functions hold no state.
 */
#include "frontend/window_keys.h"

#include <algorithm>

#include "frontend/keys.h"
#include "pc/cp437.h"

namespace frontend {
namespace {

constexpr Sint32 kMostWheelKeys = 3;  // for one wheel event

// Alt and Ctrl as the programs mean them; AltGr (Mode) types characters instead.
bool AltHeld(Uint16 mod) { return (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_MODE)); }
// With Ctrl and Alt both down neither test holds, so Ctrl+Alt+A gives no key; its text is dropped
// as well.
bool CtrlHeld(Uint16 mod) { return (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE)); }

// The first switch applies whatever Num Lock says; the keypad's digit keys are looked at only when
// it is off.
std::optional<Key> NamedSdlKey(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Esc;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Bksp;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PgUp;
    case SDLK_PAGEDOWN: return Key::PgDn;
    case SDLK_INSERT: return Key::Ins;
    case SDLK_DELETE: return Key::Del;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    default: break;
  }
  if (mod & KMOD_NUM) return std::nullopt;  // the keypad types digits, as text
  switch (key) {
    case SDLK_KP_8: return Key::Up;
    case SDLK_KP_2: return Key::Down;
    case SDLK_KP_4: return Key::Left;
    case SDLK_KP_6: return Key::Right;
    case SDLK_KP_7: return Key::Home;
    case SDLK_KP_1: return Key::End;
    case SDLK_KP_9: return Key::PgUp;
    case SDLK_KP_3: return Key::PgDn;
    case SDLK_KP_0: return Key::Ins;
    case SDLK_KP_PERIOD: return Key::Del;
    default: return std::nullopt;
  }
}

}  // namespace

bool IsFullScreenToggle(SDL_Keycode key, Uint16 mod) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && AltHeld(mod);
}

// Letter and digit keycodes equal their ASCII codes, lower case even with Shift, so the cast is
// exact. Named keys ignore the modifiers: Ctrl+Left gives plain Left. An unmodified letter gives
// nothing here and arrives as text.
std::optional<pc::KeyPair> BiosKeyForSdl(SDL_Keycode key, Uint16 mod) {
  const bool letter = key >= SDLK_a && key <= SDLK_z;
  const bool digit = key >= SDLK_0 && key <= SDLK_9;
  if (AltHeld(mod) && (letter || digit)) return AltKey(static_cast<char>(key));
  if (CtrlHeld(mod) && letter) return CtrlKey(static_cast<char>(key));
  if (const std::optional<Key> named = NamedSdlKey(key, mod)) return BiosKey(*named);
  return std::nullopt;
}

// AltGr wins over Alt and Ctrl, since some systems report it together with them and its text must
// get through.
bool TextBelongsToKeyPress(Uint16 mod) { return (mod & (KMOD_ALT | KMOD_CTRL)) && !(mod & KMOD_MODE); }

std::vector<pc::KeyPair> BiosKeysForText(std::string_view utf8) {
  std::vector<pc::KeyPair> keys;
  while (!utf8.empty()) {
    char32_t ch = 0;
    const std::size_t used = pc::DecodeUtf8(utf8, ch);
    // Dropping at least one byte each round makes the loop end even when the decoder consumes
    // nothing.
    utf8.remove_prefix(used ? used : 1);
    const std::optional<std::uint8_t> code = pc::UnicodeToCp437(ch);
    // Text never carries control characters; those keys arrive as key presses.
    if (code && *code >= 0x20) keys.push_back(CharKey(*code));
  }
  return keys;
}

std::vector<pc::KeyPair> BiosKeysForWheel(Sint32 y, Uint32 direction) {
  if (direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;  // "natural" scrolling: SDL reports it mirrored
  // A y of -5 gives three Down keys; 0 gives an empty list.
  const Sint32 steps = std::min(y < 0 ? -y : y, kMostWheelKeys);
  // Positive y is a turn away from the user: the picture moves up, as Up moves it.
  return std::vector<pc::KeyPair>(static_cast<std::size_t>(steps), BiosKey(y > 0 ? Key::Up : Key::Down));
}

}  // namespace frontend
