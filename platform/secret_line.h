#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// One line of secret text taken a byte at a time from `readByte` (1: a byte, 0: the end, -1:
// an error, with errno set), so that nothing past the line end is taken from a descriptor
// another program shares. The line end, and a carriage return before it, are left out.
// False, with the reason in `error`, when nothing could be read or the line does not fit.
bool GatherSecretLine(const std::function<int(char&)>& readByte, char* buffer, std::size_t capacity,
                      std::size_t& length, std::string& error);

}  // namespace platform
