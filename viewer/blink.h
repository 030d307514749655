// Attribute bit 7: blinking characters, or bright backgrounds 8-15 (iCE colour). EGA and
// VGA switch through the BIOS; older adapters through their mode control register.
#pragma once
#include "pc/machine.h"

namespace viewer {

// Bit 7 blinks; iceColour := false.
void BlinkOn(pc::Machine& machine, bool& iceColour);
// Bit 7 selects a bright background; iceColour := true.
void IceColourOn(pc::Machine& machine, bool& iceColour);

// True when the video BIOS answers the EGA information query.
bool IsEgaOrVga(pc::Machine& machine);
// BIOS function 1003h; on = 1 blinks, 0 gives bright backgrounds.
void SetBlinkByBios(pc::Machine& machine, std::uint8_t on);
// The same on CGA and MDA: bit 5 of the mode control register, kept in step with the
// BIOS's copy of it.
void SetBlinkByModeRegister(pc::Machine& machine, std::uint8_t on);

}  // namespace viewer
