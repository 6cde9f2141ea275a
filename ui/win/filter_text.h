#pragma once

#include <string>

#include "platform/text_rules.h"

namespace win {

// Turns a file-dialog filter written as "description|pattern|...||" into the list of
// zero-terminated strings the system's file dialogs take: every "|" becomes a zero byte. Only
// bars at character boundaries count, since in GBK a bar can be the second byte of a Chinese
// character.
std::string FilterList(const std::string& filter, const platform::TextRules& rules);

}  // namespace win
