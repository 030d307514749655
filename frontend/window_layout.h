// Where the composed picture goes in the window, and how it is scaled: at 4:3 (how a
// VGA monitor shows 720x400) with "sharp bilinear" (nearest-neighbour to the largest
// integer multiple, then one linear pass), or with square pixels at an integer scale.
#pragma once

namespace frontend {

struct PictureLayout {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's rectangle in the output
  int prescale_x = 1, prescale_y = 1;       // the integer nearest-neighbour step
  bool linear = false;                      // a linear pass follows (the rectangle is not an integer multiple)
};

// The picture's shape on the screen: 4:3, or its own pixels (square).
struct PictureShape {
  int width = 0, height = 0;
};
PictureShape ShapeOf(int picture_width, int picture_height, bool four_by_three);

// The layout of a picture of picture_width x picture_height in an output of the given size.
PictureLayout LayoutPicture(int picture_width, int picture_height, int output_width, int output_height,
                            bool four_by_three);

// The largest integer multiple of the shape that fits in nine tenths of the display, at least 1.
int InitialWindowScale(PictureShape shape, int display_width, int display_height);

}  // namespace frontend
