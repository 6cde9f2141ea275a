#pragma once

#include <string>
#include <vector>

namespace generate_test {

// Points the system's temporary directory (TMPDIR on POSIX, TMP and TEMP on Windows) at
// `folder` while the object lives, so that runs in parallel test processes never share the
// fixed names the tool uses there.
class TempEnvironment {
 public:
  explicit TempEnvironment(const std::string& folder);
  ~TempEnvironment();
  TempEnvironment(const TempEnvironment&) = delete;
  TempEnvironment& operator=(const TempEnvironment&) = delete;

 private:
  std::vector<std::string> saved_;
};

}  // namespace generate_test
