#pragma once

#include <cstddef>
#include <string>

#include "platform/text_rules.h"

namespace package {

// Where the character that starts at `pos` ends. A lead byte takes the next byte with it,
// unless it is the last byte of the text (a cut-off character counts as one byte).
inline std::size_t NextBoundary(const std::string& text, std::size_t pos,
                                const platform::TextRules& rules) {
  const bool lead = rules.isLeadByte(static_cast<unsigned char>(text[pos]));
  return lead && pos + 1 < text.size() ? pos + 2 : pos + 1;
}

// The first occurrence of `what` at or after `from` that starts and ends on character
// boundaries, so the second byte of a double-byte character never begins or ends a match.
// `from` must itself be a boundary. npos when there is none; `what` must not be empty.
std::size_t FindAtBoundary(const std::string& text, const std::string& what, std::size_t from,
                           const platform::TextRules& rules);

// The last single-byte character equal to `c`, or npos.
std::size_t FindLastCharAtBoundary(const std::string& text, char c,
                                   const platform::TextRules& rules);

}  // namespace package
