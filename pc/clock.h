// The machine's clock: real time for people, virtual time for tests and scripts.
//
// The machine's time follows the host's, with one correction: a sleep to a deadline ends
// exactly at the deadline, however late the host woke. A retrace lasts 63.6 us and a
// host wake-up is often later than that; if that lateness counted, a program waiting for
// the retrace would find it over and lose a whole frame. So the machine's time runs
// behind the host's by the lateness of the last wake-up (its lag), and the next sleep,
// which aims at the deadline in host time, takes it back.
#pragma once
#include <atomic>

#include "pc/timing.h"

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since the machine was switched on, in the machine's time. Never goes back.
  Nanos Now() const;
  // Returns once Now() >= deadline; afterwards Now() is the deadline (plus the time the
  // caller spends from then on) unless the host woke very late. Returns early, with
  // Now() < deadline, when a signal interrupts a real sleep.
  void SleepUntil(Nanos deadline);
  // How long a host wait (poll(), an SDL wait) that should end at `deadline` may last.
  // After such a wait has run out, SleepUntil(deadline) ends it on the deadline.
  Nanos HostTimeUntil(Nanos deadline) const;
  virtual bool IsVirtual() const = 0;

  // A wake-up later than this is not made up for: the machine's time jumps to the
  // host's, as if the machine had been paused (a child program ran, the process was
  // stopped) instead of racing through the frames it missed.
  static constexpr Nanos kLargestLag = 4 * kFramePeriod;

 protected:
  virtual Nanos HostNow() const = 0;
  // May wake late; may return early when a signal arrives.
  virtual void HostSleepUntil(Nanos deadline) = 0;

 private:
  std::atomic<Nanos> lag_{0};
};

class VirtualClock : public Clock {
 public:
  bool IsVirtual() const override { return true; }
  void Advance(Nanos by) { now_ += by; }

 protected:
  Nanos HostNow() const override { return now_.load(); }
  void HostSleepUntil(Nanos deadline) override {
    if (deadline > now_.load()) now_.store(deadline);
  }

 private:
  std::atomic<Nanos> now_{0};
};

class RealClock final : public Clock {
 public:
  RealClock();
  bool IsVirtual() const override { return false; }

 protected:
  Nanos HostNow() const override;
  // Sleeps on absolute deadlines (CLOCK_MONOTONIC), so waits do not drift. Returns early
  // when a signal arrives, so that a stop request is seen at once.
  void HostSleepUntil(Nanos deadline) override;

 private:
  Nanos origin_;
};

}  // namespace pc
