#pragma once

#include <cstddef>
#include <string>

#include "platform/text_rules.h"

namespace platform {

// How many characters UniqueSuffix gives.
constexpr std::size_t kUniqueSuffixChars = 6;

// Six letters and digits, different at each call and hard to foresee, to make a name that no
// other run (in this process or another) is using. Callers still create the name exclusively
// and try again when it is taken: the suffix makes a clash unlikely, never impossible.
std::string UniqueSuffix();

// A name beside `path`, in the same folder (as LastSeparator finds it), that no other run
// uses: a file written there takes `path`'s name in one move.
std::string TemporaryNameBeside(const std::string& path, const TextRules& rules = NativeRules());

}  // namespace platform
