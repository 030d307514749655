// A vertical menu of up to 20 items with a coloured bar over the highlighted one. The
// two programs carry the same menu and differ only in how its key reader waits and in
// F1-F3, which each names with its `MenuFlavour`.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace console {

inline constexpr int kMenuItems = 20;
using MenuItems = std::array<std::string_view, kMenuItems>;  // items past count are empty

enum class MenuFlavour {
  Viewer,  // polls KeyWaiting before reading; F1-F3 end the menu with 70-72
  Form,    // reads at once (the read waits); F1-F3 are ignored
};

// Menu codes `MenuKey` returns and results `LightbarMenu` gives.
inline constexpr std::uint8_t kMenuChoose = 255;  // Enter or Space
inline constexpr std::uint8_t kMenuEscape = 69;
inline constexpr std::uint8_t kMenuUp = 1, kMenuDown = 2, kMenuHome = 3, kMenuEnd = 4;
inline constexpr std::uint8_t kMenuLeft = 5, kMenuRight = 6;
inline constexpr std::uint8_t kMenuF1 = 70, kMenuF2 = 71, kMenuF3 = 72;

// Reads keys until one means something to the menu and returns its code. With
// left/right mode 1, Left and Right also set result to 10 * selected + 15 or + 16.
std::uint8_t MenuKey(Console& console, MenuFlavour flavour, std::uint8_t selected, std::uint8_t leftRightMode,
                     std::uint8_t& result);

// Shows count items (1 to 20) from window position (column, firstRow) in the normal
// attribute, the bar on item initial, and returns the item chosen (1 to count), 69 for
// Escape, 70-72 for F1-F3 (viewer), or the Left/Right result in left/right mode 1.
// Leaves the items on screen with the bar, `TextAttribute` at normal, the cursor hidden.
// noEffect is a flag the callers pass as 0; it changes nothing.
std::uint8_t LightbarMenu(Console& console, MenuFlavour flavour, std::uint8_t count, std::uint8_t column,
                          std::uint8_t firstRow, std::uint8_t initial, std::uint8_t normal, std::uint8_t bar,
                          std::uint8_t noEffect, std::uint8_t leftRightMode, const MenuItems& items);

}  // namespace console
