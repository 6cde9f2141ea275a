#pragma once

#include <string>

#include "package/build_stamp.h"

namespace ui {

// The release this program is; empty in a build that has none, which then names itself by its
// build time instead.
inline constexpr char kVersionText[] = "1.0.1_20200403";

// "Tarnwick <version>", or "Tarnwick build <time>, <date>" when `version` is empty.
std::string WindowTitle(const std::string& version, const package::BuildStampText& stamp);

}  // namespace ui
