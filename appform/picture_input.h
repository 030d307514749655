// Input that follows a fixed picture such as "(000)000-0000": "0" takes a digit, "A" a
// letter, a blank any key; every other picture character is a literal the routine fills
// in itself ("_" stands for a blank). Works at the console cursor in the current colour.
#pragma once
#include <cstdint>
#include <string_view>

#include "appform/line_editor.h"
#include "console/console.h"

namespace appform {

// Shows the picture at the cursor and reads keys until Enter or Escape. result holds the
// picture's first positions as entered so far, leading literals included.
void PictureInput(console::Console& console, Answer& result, std::string_view picture, std::uint8_t fill);

// The distro's bulletin board number: the picture at (24, 13), then the template and the
// value over it.
inline constexpr std::string_view kPhonePicture = "(000)000-0000";
void EnterPhoneNumber(console::Console& console, Answer& phone);

}  // namespace appform
