#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "inspect/header_view.h"

namespace cli {

// Every header field of the image at `path`, as far as the file holds it (a field it does
// not hold is null), next to what the file really is: the computed header CRC and the length.
nlohmann::json HeaderJson(const std::string& path, const inspect::HeaderView& view);

// The same as a table for a reader.
std::string HeaderTable(const std::string& path, const inspect::HeaderView& view);

}  // namespace cli
