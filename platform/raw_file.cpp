#include <cerrno>
#include <cstring>

#include "platform/raw_file.h"

namespace platform {

std::string OpenFailureText(int error) {
  // OpenForReading gives EINVAL for what opens but has no end; the system's own text for
  // it ("Invalid argument") would blame the caller.
  if (error == EINVAL) return "not a regular file (a device or a pipe)";
  return std::strerror(error);
}

}  // namespace platform
