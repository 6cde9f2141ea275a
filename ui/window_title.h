#pragma once

#include <string>

#include "package/build_stamp.h"
#include "package/release_version.h"

namespace ui {

// A build without a release version names itself by its build time instead.
using package::kVersionText;

// "Tarnwick <version>", or "Tarnwick build <time>, <date>" when `version` is empty.
std::string WindowTitle(const std::string& version, const package::BuildStampText& stamp);

}  // namespace ui
