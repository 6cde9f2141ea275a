#pragma once

#include <string>
#include <vector>

namespace inspect {

// One thing a check found wrong with an image.
struct Finding {
  std::string check;   // a short fixed name that scripts can test for, e.g. "header-crc"
  std::string detail;  // what was found, for a reader
};

using Findings = std::vector<Finding>;

}  // namespace inspect
