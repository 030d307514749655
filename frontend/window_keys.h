// SDL's keys and typed text as BIOS (character, scan code) pairs, through the one key
// table (frontend/keys.h) that the terminal frontend and the key scripts use too.
#pragma once
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace frontend {

// Alt+Enter switches full screen; the programs never read that key.
bool IsFullScreenToggle(SDL_Keycode key, Uint16 mod);
// A key press that is not typed text (Enter, Esc, arrows, F-keys, Alt+letter, Ctrl+letter,
// the keypad's arrows with Num Lock off); nothing for keys whose text comes separately.
std::optional<pc::KeyPair> BiosKeyForSdl(SDL_Keycode key, Uint16 mod);
// Typed text while Alt or Ctrl is held belongs to the key press (Alt+A is not "a").
bool TextBelongsToKeyPress(Uint16 mod);
// Typed text (UTF-8) as the keys that type it; characters CP437 lacks are dropped.
std::vector<pc::KeyPair> BiosKeysForText(std::string_view utf8);
// A mouse wheel event (SDL_MouseWheelEvent's y and direction) as Up or Down keys, one a
// step and a few at most, so that a flick does not fill the BIOS buffer. Sideways
// scrolling gives nothing; so do clicks, which never reach this.
std::vector<pc::KeyPair> BiosKeysForWheel(Sint32 y, Uint32 direction);

}  // namespace frontend
