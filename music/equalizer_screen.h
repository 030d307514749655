// The equalizer screen (F4): system information and the live channel levels.
#pragma once
#include <string>

#include "console/console.h"
#include "dos/dos.h"
#include "music/music_kit.h"
#include "music/viewer_music.h"

namespace music {

// Shows the screen and refreshes the clock, the song position and the level bars once
// per retrace until a key is pressed, which it consumes whole.
void EqualizerScreen(console::Console& console, dos::Dos& dos, const ViewerMusic& music, MusicKit& kit);

// 32 cells of character 254 at the cursor for a level 0 to 16: green, then yellow from
// cell 23, red from cell 28, grey for the rest.
void LevelBar(console::Console& console, int level);

// The number's decimal text, with a "0" in front when it is one character long.
std::string TwoDigits(long value);

// The clock's hour on the screen: 13-23 become 1-11, 0 and 12 stay.
int ClockHour(int hour);

// A disk-space query in whole megabytes (a missing drive's -1 gives 0).
long Megabytes(std::int64_t bytes);

}  // namespace music
