#include "pc/clock.h"

#include <sys/prctl.h>
#include <time.h>

namespace pc {
namespace {

Nanos MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kNanosPerSecond + static_cast<Nanos>(ts.tv_nsec);
}

}  // namespace

Nanos Clock::Now() const {
  const Nanos host = HostNow();
  const Nanos lag = lag_.load(std::memory_order_relaxed);
  return host > lag ? host - lag : 0;
}

void Clock::SleepUntil(Nanos deadline) {
  if (Now() >= deadline) return;
  if (HostNow() < deadline) HostSleepUntil(deadline);
  const Nanos host = HostNow();
  if (host < deadline) return;  // interrupted: the lag stays as it was
  const Nanos late = host - deadline;
  lag_.store(late <= kLargestLag ? late : 0, std::memory_order_relaxed);
}

Nanos Clock::HostTimeUntil(Nanos deadline) const {
  const Nanos host = HostNow();
  return deadline > host ? deadline - host : 0;
}

RealClock::RealClock() : origin_(MonotonicNow()) {
  // A small timer slack keeps frame pacing within tens of microseconds.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

Nanos RealClock::HostNow() const { return MonotonicNow() - origin_; }

void RealClock::HostSleepUntil(Nanos deadline) {
  const Nanos absolute = origin_ + deadline;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(absolute / kNanosPerSecond);
  ts.tv_nsec = static_cast<long>(absolute % kNanosPerSecond);
  // One attempt: an interrupted sleep returns so the caller can look at stop requests.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

}  // namespace pc
