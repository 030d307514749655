// A drawn picture as a PNG, streamed a text row at a time (a picture of 65 000 rows never
// needs more than two rows of pixels): square pixels with the colours the picture uses as
// its palette (1 to 4 bits a pixel); the 4:3 shape and thumbnails, whose blended lines
// need more, as RGB.
#pragma once
#include <cstdio>
#include <string>

#include "render/art_picture.h"
#include "render/picture_style.h"

namespace render {

struct PictureSize {
  int width = 0, height = 0;
};
PictureSize PngSize(const CellPicture& picture, const PictureStyle& style);

// Writes the whole PNG to `out`; false with the reason.
bool WritePicturePng(const CellPicture& picture, const PictureStyle& style, std::FILE* out, std::string& error);

}  // namespace render
