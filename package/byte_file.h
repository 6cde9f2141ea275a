#pragma once

#include <string>

namespace package {

// Creates or replaces the file `path` with exactly `bytes`. True only when every byte was
// written and the file was closed without error (a full disc often shows only at the close).
bool WriteByteFile(const std::string& path, const std::string& bytes);

}  // namespace package
