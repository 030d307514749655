// PNG files of composed screens: what the dumps, the tests and the README's screenshots
// are made of. Uncompressed (stored deflate blocks) so it needs no library; a screen
// has at most 16 colours, so it is written with a palette (about 290 KB at 720x400).
#pragma once
#include <string>

#include "frontend/compose.h"
#include "pc/machine.h"

namespace frontend {

// The PNG bytes of an image: palette form for up to 256 colours, else 24-bit RGB.
std::string EncodePng(const Image& image);
// Pixels back from a PNG this module wrote (palette or RGB, stored blocks, filter 0);
// false with a message for anything else. For tests and tools that compare screens.
bool DecodeStoredPng(const std::string& bytes, Image& image, std::string& error);

bool WritePng(const Image& image, const std::string& path, std::string& error);
// The screen as the window shows it at this frame: 9-dot characters, the VGA font.
bool WriteScreenPng(const pc::Machine& machine, const std::string& path, std::string& error);
// The same with a font and dot width already chosen.
bool WriteScreenPng(const pc::Machine& machine, const Composer& composer, const std::string& path,
                    std::string& error);

}  // namespace frontend
