#pragma once

#include <string>

#include "platform/text_rules.h"

namespace generate {

// Removes white space from the end of `text` and then from its start. Only the single-byte
// characters space, tab, line feed, vertical tab, form feed and carriage return count; the
// text is walked character by character under `rules`, so the second byte of a double-byte
// character is never mistaken for white space. Inner white space stays.
std::string TrimWhiteSpace(const std::string& text, const platform::TextRules& rules);

}  // namespace generate
