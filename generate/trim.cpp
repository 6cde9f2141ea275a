#include "generate/trim.h"

#include <cstddef>

namespace generate {
namespace {

bool IsWhiteSpaceByte(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

// Length of the character that starts at `at`: two bytes for a lead byte that has a byte
// after it, one otherwise.
std::size_t CharacterLength(const std::string& text, std::size_t at,
                            const platform::TextRules& rules) {
  const auto byte = static_cast<unsigned char>(text[at]);
  return rules.isLeadByte(byte) && at + 1 < text.size() ? 2 : 1;
}

bool IsWhiteSpaceCharacter(const std::string& text, std::size_t at, std::size_t length) {
  return length == 1 && IsWhiteSpaceByte(static_cast<unsigned char>(text[at]));
}

// Characters can only be told apart walking forwards, so the end is found by remembering
// where the last character that is not white space ends.
std::string TrimEnd(const std::string& text, const platform::TextRules& rules) {
  std::size_t keep = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at, rules);
    if (!IsWhiteSpaceCharacter(text, at, length)) keep = at + length;
    at += length;
  }
  return text.substr(0, keep);
}

std::string TrimStart(const std::string& text, const platform::TextRules& rules) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = CharacterLength(text, at, rules);
    if (!IsWhiteSpaceCharacter(text, at, length)) break;
    at += length;
  }
  return text.substr(at);
}

}  // namespace

std::string TrimWhiteSpace(const std::string& text, const platform::TextRules& rules) {
  return TrimStart(TrimEnd(text, rules), rules);
}

}  // namespace generate
