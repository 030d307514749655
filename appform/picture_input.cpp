/*
 * Draws a picture template at the cursor, then collects keys that fit it, one position at a time.
 * The length of value is at once the index of the next picture position and the cursor's offset
 * from the start column, so each change to value is paired with a matching cursor move. Literals
 * are added and removed by the code, not typed.
 */
#include "appform/picture_input.h"

#include <string>

#include "console/text_out.h"

namespace appform {

namespace {

enum class Kind { Digit, Letter, Any, Literal };

Kind KindOf(char picture) {
  switch (picture) {
    case '0':
      return Kind::Digit;
    case 'A':
      return Kind::Letter;
    case ' ':
      return Kind::Any;
    default:
      return Kind::Literal;
  }
}

char LiteralValue(char picture) { return picture == '_' ? ' ' : picture; }

bool Accepts(Kind kind, std::uint8_t key) {
  switch (kind) {
    case Kind::Digit:
      return key >= '0' && key <= '9';
    case Kind::Letter: {
      const std::uint8_t upper = (key >= 'a' && key <= 'z') ? static_cast<std::uint8_t>(key - 32) : key;
      return upper >= 'A' && upper <= 'Z';
    }
    case Kind::Any:
      return true;
    case Kind::Literal:
      return false;
  }
  return false;
}

void CursorLeft(console::Console& console) { console.MoveCursor(console.CursorColumn() - 1, console.CursorRow()); }
void CursorRight(console::Console& console) { console.MoveCursor(console.CursorColumn() + 1, console.CursorRow()); }

}  // namespace

void PictureInput(console::Console& console, Answer& result, std::string_view picture, std::uint8_t fill) {
  std::string value;
  const int x0 = console.CursorColumn(), y0 = console.CursorRow();

  for (const char p : picture) {
    if (p == '0' || p == 'A') {
      console.ConsoleWriteChar(fill);
    } else {
      console.ConsoleWriteChar(static_cast<std::uint8_t>(p == '_' ? ' ' : p));
    }
  }

  auto next_is_literal = [&] {
    return value.size() < picture.size() && KindOf(picture[value.size()]) == Kind::Literal;
  };
  while (next_is_literal()) value.push_back(LiteralValue(picture[value.size()]));
  // Literals before the first typed position cannot be erased; for "(000)000-0000" this is 1.
  const std::size_t leading = value.size();
  console.MoveCursor(x0 + static_cast<int>(leading), y0);

  for (;;) {
    const std::uint8_t key = console.ReadKeyCode();
    if (key == 8) {
      if (value.size() <= leading) {
        console.SpeakerTone(440);
        console.WaitMs(50);
        console.SpeakerOff();
      } else {
        // Steps back over literals to the last typed character: after "(123)" one Backspace drops
        // the ")" and the 3, leaving "(12". The loop stops in time because the position at index
        // leading is never a literal.
        while (KindOf(picture[value.size() - 1]) == Kind::Literal) {
          value.pop_back();
          CursorLeft(console);
        }
        value.pop_back();
        CursorLeft(console);
        console.ConsoleWriteChar(fill);
        CursorLeft(console);
      }
    } else if (value.size() < picture.size()) {
      if (Accepts(KindOf(picture[value.size()]), key)) {
        console.ConsoleWriteChar(key);
        value.push_back(static_cast<char>(key));
      }
      // The literals are already on the screen, so only the cursor moves over them.
      while (next_is_literal()) {
        value.push_back(LiteralValue(picture[value.size()]));
        CursorRight(console);
      }
    }
    // Both keys keep what was entered, even a partial value, and the caller is not told which one
    // ended the input.
    if (key == 13 || key == 27) break;
  }
  result = value;
}

void EnterPhoneNumber(console::Console& console, Answer& phone) {
  console.MoveCursor(24, 13);
  console.SetTextColor(7);
  PictureInput(console, phone, kPhonePicture, 249);
  console.MoveCursor(24, 13);
  // Without its colour codes the template is 13 characters, as wide as the picture, so it wipes
  // the fill characters an unfinished number leaves behind.
  console::WritePipeText(console, "|15(|07   |15)|07   |15-|07    ");
  console.MoveCursor(24, 13);
  console.ConsoleWrite(phone);
}

}  // namespace appform
