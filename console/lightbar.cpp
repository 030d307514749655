#include "console/lightbar.h"

#include "console/cell_writers.h"
#include "console/cursor_shapes.h"
#include "console/scan_codes.h"

namespace console {
namespace {

constexpr std::size_t kItemWidth = 80;

}  // namespace

std::uint8_t MenuKey(Console& console, MenuFlavour flavour, std::uint8_t selected, std::uint8_t leftRightMode,
                     std::uint8_t& result) {
  for (;;) {
    if (flavour == MenuFlavour::Viewer) {
      while (!console.KeyWaiting()) {
      }
    }
    std::uint8_t ch;
    do {
      ch = console.ReadKeyCode();
    } while (ch != 13 && ch != 32 && ch != 27 && ch != 0);
    if (ch == 13 || ch == 32) return kMenuChoose;
    if (ch == 27) return kMenuEscape;

    // An extended key; its scan code is read here, so an Alt combination whose scan code
    // happens to be 13, 27 or 32 is ignored like any other unlisted key.
    switch (console.ReadKeyCode()) {
      case scan::kUp: return kMenuUp;
      case scan::kDown: return kMenuDown;
      case scan::kHome: return kMenuHome;
      case scan::kEnd: return kMenuEnd;
      case scan::kF1:
        if (flavour == MenuFlavour::Viewer) return kMenuF1;
        break;
      case scan::kF2:
        if (flavour == MenuFlavour::Viewer) return kMenuF2;
        break;
      case scan::kF3:
        if (flavour == MenuFlavour::Viewer) return kMenuF3;
        break;
      case scan::kLeft:
        if (leftRightMode == 1) {
          result = static_cast<std::uint8_t>(10 * selected + 15);
          return kMenuLeft;
        }
        break;
      case scan::kRight:
        if (leftRightMode == 1) {
          result = static_cast<std::uint8_t>(10 * selected + 16);
          return kMenuRight;
        }
        break;
      default:
        break;
    }
  }
}

std::uint8_t LightbarMenu(Console& console, MenuFlavour flavour, std::uint8_t count, std::uint8_t column,
                          std::uint8_t firstRow, std::uint8_t initial, std::uint8_t normal, std::uint8_t bar,
                          std::uint8_t /*noEffect*/, std::uint8_t leftRightMode, const MenuItems& items) {
  HideCursor(console);
  MenuItems shown;
  for (std::size_t k = 0; k < shown.size(); ++k) shown[k] = items[k].substr(0, kItemWidth);

  console.TextAttribute = normal;
  for (int k = 1; k <= count && k <= kMenuItems; ++k) WriteAt(console, column, firstRow + k - 1, shown[k - 1]);

  // The bar lies under the item's characters only; painting touches attribute bytes.
  auto paint = [&](std::uint8_t item, std::uint8_t attribute) {
    if (item < 1 || item > kMenuItems) return;
    PaintAttributes(console, column, firstRow + item - 1, static_cast<int>(shown[item - 1].size()), attribute);
  };

  std::uint8_t selected = initial;
  std::uint8_t result = 0;
  paint(selected, bar);
  for (;;) {
    const std::uint8_t code = MenuKey(console, flavour, selected, leftRightMode, result);
    switch (code) {
      case kMenuChoose: return selected;
      case kMenuEscape:
      case kMenuF1:
      case kMenuF2:
      case kMenuF3: return code;
      case kMenuLeft:
      case kMenuRight: return result;
      default: break;
    }
    paint(selected, normal);
    if (code == kMenuUp) selected = selected == 1 ? count : static_cast<std::uint8_t>(selected - 1);
    if (code == kMenuDown) selected = selected == count ? 1 : static_cast<std::uint8_t>(selected + 1);
    if (code == kMenuHome) selected = 1;
    if (code == kMenuEnd) selected = count;
    paint(selected, bar);
  }
}

}  // namespace console
