#pragma once

namespace platform {

struct LocalTime {
  int year = 0;    // e.g. 2020
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

// The local clock and the pauses. The workflow and the archive builder take one of these so
// that tests can replace it and never really sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual void Pause(unsigned milliseconds) = 0;
};

// The real clock and sleep of the system.
Clock& SystemClock();

// The real clock without the pauses, for runs that nobody watches. Safe to share between
// threads.
Clock& NoPauseClock();

}  // namespace platform
