#include <sys/stat.h>

#include "platform/same_file.h"

namespace platform {

bool SameFile(const std::string& first, const std::string& second) {
  // stat follows links: what matters is the entry a program opening the path would reach.
  struct stat a {};
  struct stat b {};
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
