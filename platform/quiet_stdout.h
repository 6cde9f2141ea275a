#pragma once

namespace platform {

// While it lives, whatever the process writes to standard output goes to the null device;
// afterwards standard output is what it was. The image writer reports each section on
// standard output, which a program printing its own results there must keep apart.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
