#pragma once

#include <string>

namespace testing_support {

// A fresh, empty folder under the system's temporary folder, removed with everything in it
// when the object goes. Path() has no trailing separator and uses the system's separator.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path() joined with `name` by the system's separator.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace testing_support
