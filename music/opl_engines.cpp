/*
 * Maps each engine choice to an AdPlug emulator object owned by the caller, and to a display name.
 */
#include "music/opl_engines.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

namespace music {

std::unique_ptr<Copl> MakeOplEmulator(OplEngine engine, int rate) {
  switch (engine) {
    case OplEngine::Nuked:
      return std::make_unique<CNemuopl>(rate);
    case OplEngine::Woody:
      // The two flags ask for 16-bit samples and stereo, the frame format the mixer is given from
      // each engine.
      return std::make_unique<CWemuopl>(rate, true, true);
    case OplEngine::Ken:
      return std::make_unique<CKemuopl>(rate, true, true);
    case OplEngine::Mame: {
      auto chip = std::make_unique<CEmuopl>(rate, true, true);
      chip->settype(Copl::TYPE_OPL2);  // one chip on both sides, not a dual OPL2
      return chip;
    }
  }
  // Reached only by a value outside the enumeration; OplTap accepts the null chip.
  return nullptr;
}

std::string_view EngineName(OplEngine engine) {
  switch (engine) {
    case OplEngine::Nuked: return "Nuked OPL3";
    case OplEngine::Woody: return "Woody OPL";
    case OplEngine::Ken: return "Ken Silverman's OPL2";
    case OplEngine::Mame: return "MAME fmopl";
  }
  return "?";
}

}  // namespace music
