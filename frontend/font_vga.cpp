// The VGA font from its TrueType copies: at 16 pixels with monochrome rendering the
// outlines fall exactly on the ROM's dots (ascent 12 lines above the baseline).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "frontend/font.h"
#include "pc/cp437.h"

namespace frontend {
namespace {

struct FreeTypeLibrary {
  FT_Library library = nullptr;
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

struct FreeTypeFace {
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
  }
};

bool OpenFace(FT_Library library, const char* path, FreeTypeFace& face, std::string& error) {
  if (FT_New_Face(library, path, 0, &face.face) != 0) {
    error = std::string("cannot load the VGA font ") + path +
            " (install the fonts-pc package, or name a font with --font=FILE)";
    return false;
  }
  if (FT_Set_Pixel_Sizes(face.face, 0, kGlyphLines) != 0) {
    error = std::string("the font ") + path + " cannot be drawn at 16 pixels";
    return false;
  }
  return true;
}

// One glyph as dot lines of `width` columns, left-aligned at bit 8.
bool RenderGlyph(FT_Face face, char32_t ch, int width, std::array<std::uint16_t, kGlyphLines>& lines) {
  lines.fill(0);
  if (FT_Get_Char_Index(face, ch) == 0) return false;
  if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int top = ascent - slot->bitmap_top;
  for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
    const int line = top + y;
    if (line < 0 || line >= kGlyphLines) continue;
    const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
    for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
      const int column = slot->bitmap_left + x;
      if (column < 0 || column >= width) continue;
      if (row[x / 8] & (0x80 >> (x % 8))) lines[static_cast<std::size_t>(line)] |= static_cast<std::uint16_t>(0x100 >> column);
    }
  }
  return true;
}

}  // namespace

bool LoadVgaFont(int dots, Font& font, std::string& error) {
  FreeTypeLibrary ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    error = "cannot start the FreeType library";
    return false;
  }
  FreeTypeFace face8;
  if (!OpenFace(ft.library, kVgaFont8Path, face8, error)) return false;
  Font loaded;
  loaded.source = kVgaFont8Path;
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = pc::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // A space has no outline; every other code must be in the font.
    if (!RenderGlyph(face8.face, ch, 8, loaded.lines[static_cast<std::size_t>(code)]) && ch != U' ') {
      error = std::string("the font ") + kVgaFont8Path + " has no glyph for character code " + std::to_string(code);
      return false;
    }
  }
  if (dots == 9) {
    FreeTypeFace face9;
    if (!OpenFace(ft.library, kVgaFont9Path, face9, error)) return false;
    loaded.source += std::string(" + ") + kVgaFont9Path;
    for (std::uint8_t code : kNineDotCodes) {
      if (!RenderGlyph(face9.face, pc::Cp437ToUnicode(code), 9, loaded.lines[code])) {
        error = std::string("the font ") + kVgaFont9Path + " has no glyph for character code " + std::to_string(code);
        return false;
      }
      loaded.own_ninth[code] = true;
    }
  }
  font = std::move(loaded);
  return true;
}

bool LoadDisplayFont(const std::string& file, int dots, Font& font, std::string& error) {
  if (!file.empty()) return LoadFontFile(file, font, error);
  return LoadVgaFont(dots, font, error);
}

}  // namespace frontend
