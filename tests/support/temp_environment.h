#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Points the system's temporary directory (TMPDIR on POSIX, TMP and TEMP on Windows) at
// `folder` while the object lives, so that each test sees only what its own runs make there.
class TempEnvironment {
 public:
  explicit TempEnvironment(const std::string& folder);
  ~TempEnvironment();
  TempEnvironment(const TempEnvironment&) = delete;
  TempEnvironment& operator=(const TempEnvironment&) = delete;

 private:
  std::vector<std::string> saved_;
};

}  // namespace testing_support
