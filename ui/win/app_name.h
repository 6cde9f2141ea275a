#pragma once

#include <string>

#include "platform/text_rules.h"

namespace win {

// The executable's file name without folder and extension ("C:\Tools\Tarnwick.exe" gives
// "Tarnwick"). The path is walked as multibyte characters, so a backslash that is the second
// byte of a double-byte character is not taken for a separator.
std::string AppNameFromPath(const std::string& path, const platform::TextRules& rules);

}  // namespace win
