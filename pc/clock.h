// The machine's clock: real time for people, virtual time for tests and scripts.
#pragma once
#include "pc/timing.h"

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since the machine was switched on.
  virtual Nanos Now() const = 0;
  // Returns once Now() >= deadline. A real clock sleeps (it never spins); a virtual
  // clock jumps there at once.
  virtual void SleepUntil(Nanos deadline) = 0;
  virtual bool IsVirtual() const = 0;
};

class VirtualClock final : public Clock {
 public:
  Nanos Now() const override { return now_; }
  void SleepUntil(Nanos deadline) override {
    if (deadline > now_) now_ = deadline;
  }
  bool IsVirtual() const override { return true; }
  void Advance(Nanos by) { now_ += by; }

 private:
  Nanos now_ = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  Nanos Now() const override;
  // Sleeps on absolute deadlines (CLOCK_MONOTONIC), so waits do not drift. Returns early
  // when a signal arrives, so that a stop request is seen at once.
  void SleepUntil(Nanos deadline) override;
  bool IsVirtual() const override { return false; }

 private:
  Nanos origin_;
};

}  // namespace pc
