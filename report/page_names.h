#pragma once

#include <string>
#include <vector>

namespace report {

// The index page's file name; no report page is ever given it.
inline constexpr const char* kIndexFileName = "index.html";

// A page file name for each image file name, in the same order: the image's name with
// ".html" added, characters no file name may hold (on Windows or POSIX) replaced by "_", and
// names that would meet another's or the index's, ignoring ASCII case, numbered "-2", "-3"...
// before the suffix. The same list always gives the same names.
std::vector<std::string> PageFileNames(const std::vector<std::string>& imageFileNames);

}  // namespace report
