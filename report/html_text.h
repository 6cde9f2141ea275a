#pragma once

#include <string>
#include <string_view>

namespace report {

// Text for an HTML element or a quoted attribute: & < > " ' become references, so a name can
// never turn into markup; bytes that are not valid UTF-8 and control characters other than
// tab and line breaks become U+FFFD, so the page stays well-formed whatever the text held.
std::string EscapeText(std::string_view text);

// Bytes that need not be text (a magic number): printable ASCII as itself, escaped as above;
// every other byte as \xNN.
std::string EscapeBytes(std::string_view bytes);

// A file name as one URL path segment: every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
std::string PercentEncode(std::string_view name);

}  // namespace report
