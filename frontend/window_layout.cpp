/*
 * Computes, in integers and without touching SDL, the window's first size and the picture's
 * rectangle within it.
 */
#include "frontend/window_layout.h"

#include <algorithm>

namespace frontend {

// At 4:3 the width is kept and the height follows from it: 720x400 becomes 720x540.
PictureShape ShapeOf(int picture_width, int picture_height, bool four_by_three) {
  if (!four_by_three) return {picture_width, picture_height};
  return {picture_width, picture_width * 3 / 4};
}

PictureLayout LayoutPicture(int picture_width, int picture_height, int output_width, int output_height,
                            bool four_by_three) {
  PictureLayout layout;
  const PictureShape shape = ShapeOf(picture_width, picture_height, four_by_three);
  // An output of zero size would otherwise lead to an empty rectangle.
  output_width = std::max(output_width, 1);
  output_height = std::max(output_height, 1);
  const int whole = std::min(output_width / shape.width, output_height / shape.height);
  // A window smaller than the picture makes whole 0, so square pixels too take the fitting branch.
  if (!four_by_three && whole >= 1) {
    // Square pixels: the largest integer multiple, nothing blended.
    layout.width = shape.width * whole;
    layout.height = shape.height * whole;
    layout.prescale_x = layout.prescale_y = whole;
  } else {
    // The largest rectangle of the shape's proportions that fits.
    if (static_cast<long long>(output_width) * shape.height <= static_cast<long long>(output_height) * shape.width) {
      layout.width = output_width;
      layout.height = std::max(1, static_cast<int>(static_cast<long long>(output_width) * shape.height / shape.width));
    } else {
      // For a 720x540 shape in 1000x700 the height limits: 700 high, 700 * 720 / 540 = 933 wide,
      // and x becomes 33.
      layout.height = output_height;
      layout.width = std::max(1, static_cast<int>(static_cast<long long>(output_height) * shape.width / shape.height));
    }
    // Each axis has its own step, rounded down: 720x400 shown at 1440x1080 is prescaled by 2 and 2
    // to 1440x800, then stretched linearly.
    layout.prescale_x = std::max(1, layout.width / picture_width);
    layout.prescale_y = std::max(1, layout.height / picture_height);
  }
  layout.linear = layout.width != picture_width * layout.prescale_x || layout.height != picture_height * layout.prescale_y;
  layout.x = (output_width - layout.width) / 2;
  layout.y = (output_height - layout.height) / 2;
  return layout;
}

int InitialWindowScale(PictureShape shape, int display_width, int display_height) {
  // On 1920x1080 a 720x540 shape gives min(1728 / 720, 972 / 540), that is min(2, 1) = 1.
  const int scale = std::min(display_width * 9 / 10 / shape.width, display_height * 9 / 10 / shape.height);
  return std::max(scale, 1);
}

}  // namespace frontend
