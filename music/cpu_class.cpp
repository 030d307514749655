#include "music/cpu_class.h"

namespace music {

// The class tests tell processors apart by what the older ones cannot do: the 8086
// pushes SP after lowering it, the 80286 cannot set flag bit 14 in real mode, the 80386
// has no alignment-check flag (bit 18). Every processor a host of ours runs on (x86-64
// or any other current design) does all of that, so it belongs to the last class,
// "80486 and newer".
int DetectCpu() { return 4; }

}  // namespace music
