#include "tests/support/temp_environment.h"

#include <cstdlib>
#include <deque>
#include <filesystem>

namespace testing_support {
namespace {

void Put(const std::string& assignment) {
  // putenv may keep the very text it is given, so every assignment outlives its use.
  static std::deque<std::string> kept;
  kept.push_back(assignment);
  putenv(kept.back().data());
}

}  // namespace

TempEnvironment::TempEnvironment(const std::string& folder) {
  // An empty value is not the same as none on every system, so a variable that was not set
  // is given back as the folder the system used without it.
  const std::string fallback = std::filesystem::temp_directory_path().string();
  for (const std::string name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back(name + "=" + (old != nullptr ? old : fallback));
    Put(name + "=" + folder);
  }
}

TempEnvironment::~TempEnvironment() {
  for (const std::string& assignment : saved_) Put(assignment);
}

}  // namespace testing_support
