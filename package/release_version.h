#pragma once

namespace package {

// The release this program is; empty in a build that has none. The dialog shows it in its
// title and the command line with --version.
inline constexpr char kVersionText[] = "1.0.1_20200403";

}  // namespace package
