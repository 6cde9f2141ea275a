#pragma once

#include <string>

namespace package {

// When the tool itself was built, e.g. date "Apr  3 2020" (day padded to two characters
// with a blank) and time "09:41:23". Fixed for one build; the clock does not change it.
struct BuildStampText {
  std::string date;
  std::string time;
};

BuildStampText BuildStamp();

}  // namespace package
