#pragma once

#include <vector>

#include "platform/clock.h"

namespace generate_test {

// Always the same local time; pauses are recorded, never slept.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(const platform::LocalTime& now) : now_(now) {}
  platform::LocalTime Now() override { return now_; }
  void Pause(unsigned milliseconds) override { pauses.push_back(milliseconds); }

  std::vector<unsigned> pauses;

 private:
  platform::LocalTime now_;
};

}  // namespace generate_test
