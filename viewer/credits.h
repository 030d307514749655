// The box the viewer leaves on the screen when it ends.
#pragma once
#include <array>
#include <string_view>

#include "console/console.h"

namespace viewer {

inline constexpr std::array<std::string_view, 5> kCreditsBox{
    ".-------------------------------------------------.",
    "|                  Vorlascope v1.0                |",
    "|                                                 |",
    "|                                                 |",
    "`-------------------------------------------------'",
};

// A blank screen in light grey on black, the box (each line and a line end), one empty
// line, and the normal cursor.
void WriteCredits(console::Console& console);

}  // namespace viewer
