#pragma once

#include <string>

namespace platform {

// The reason the system gave for the last failed call of this module's functions on this
// thread (errno on POSIX, the thread's last error on Windows), as English text where the
// system has it, so that a failure can be reported with its cause.
std::string LastSystemError();

}  // namespace platform
