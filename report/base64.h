#pragma once

#include <cstddef>
#include <string>

namespace report {

// Standard Base64 with padding, no line breaks: the form data URIs take.
std::string Base64Encode(const unsigned char* data, std::size_t size);

}  // namespace report
