#pragma once

#include <string>

namespace platform {

// Operator-visible texts are written once in UTF-8 source; this gives them in the system
// code page (GBK on a Chinese Windows, unchanged on Linux).
std::string FromUtf8(const std::string& utf8);

// Text in the system code page as UTF-8, for showing it beside texts written in UTF-8. A
// sequence the code page does not define may come out as a replacement character.
std::string ToUtf8(const std::string& text);

// Converts text in the system code page to GBK. False when a character has no GBK form or
// the text is not valid in the system code page; `gbk` is then unspecified.
bool ToGbk(const std::string& text, std::string& gbk);

// Converts UTF-8 text straight to GBK, whatever the system code page. False when a character
// has no GBK form or the text is not valid UTF-8; `gbk` is then unspecified.
bool Utf8ToGbk(const std::string& utf8, std::string& gbk);

// Converts GBK text (as the recorder's documents hold it) to UTF-8, whatever the system code
// page. False when the bytes are not valid GBK; `utf8` is then unspecified.
bool GbkToUtf8(const std::string& gbk, std::string& utf8);

// The system's ANSI code page number (936 for GBK; 65001 for UTF-8 on POSIX).
unsigned SystemCodePage();

}  // namespace platform
