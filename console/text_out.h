// The colour text output both programs share: pipe text, the direct cell writers, the
// cursor shapes, and `RightChars`.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/cell_writers.h"
#include "console/cursor_shapes.h"
#include "console/pipe_text.h"
#include "console/pstring.h"

namespace console {

// The last n characters of text. Empty for an empty text or n <= 0; when n exceeds the
// length, the whole text (so a short name never passes for a four-character extension).
PString<255> RightChars(std::string_view text, std::int8_t n);

}  // namespace console
