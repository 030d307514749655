// Virtual time whose sleeps wake late, as a busy host's do: a test of what the program
// sees when the host is slow to wake it.
#pragma once
#include <memory>

#include "pc/clock.h"
#include "pc/machine.h"

namespace test_support {

class LateClock final : public pc::VirtualClock {
 public:
  explicit LateClock(pc::Nanos lateness) : lateness_(lateness) {}

 protected:
  void HostSleepUntil(pc::Nanos deadline) override { VirtualClock::HostSleepUntil(deadline + lateness_); }

 private:
  pc::Nanos lateness_;
};

// A machine on virtual time whose every sleep wakes `lateness` after its deadline.
inline std::unique_ptr<pc::Machine> LateMachine(pc::Nanos lateness) {
  if (lateness == 0) return pc::Machine::Virtual();
  return std::make_unique<pc::Machine>(std::make_unique<LateClock>(lateness));
}

}  // namespace test_support
