// The OPL2 emulators AdPlug ships, behind one factory. Every engine made here renders
// 16-bit stereo frames (left == right for OPL2 music).
#pragma once
#include <adplug/opl.h>

#include <memory>
#include <string_view>

namespace music {

enum class OplEngine {
  Nuked,  // cycle-accurate OPL3 core: the one the programs use
  Woody,  // DOSBox's
  Ken,    // Ken Silverman's; global state, so one at a time per process
  Mame,   // MAME fmopl
};

inline constexpr OplEngine kDefaultEngine = OplEngine::Nuked;

std::unique_ptr<Copl> MakeOplEmulator(OplEngine engine, int rate);
std::string_view EngineName(OplEngine engine);

}  // namespace music
