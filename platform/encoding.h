#pragma once

#include <string>

namespace platform {

// Operator-visible texts are written once in UTF-8 source; this gives them in the system
// code page (GBK on a Chinese Windows, unchanged on Linux).
std::string FromUtf8(const std::string& utf8);

// Converts text in the system code page to GBK. False when a character has no GBK form or
// the text is not valid in the system code page; `gbk` is then unspecified.
bool ToGbk(const std::string& text, std::string& gbk);

// The system's ANSI code page number (936 for GBK; 65001 for UTF-8 on POSIX).
unsigned SystemCodePage();

}  // namespace platform
