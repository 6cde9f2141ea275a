#pragma once

#include <cstddef>
#include <string>

namespace inspect {

// Bytes as printable ASCII: a backslash is doubled and every byte outside 0x20..0x7E becomes
// \xNN, so a text from an untrusted header can be shown and put into JSON safely.
std::string EscapeBytes(const char* data, std::size_t size);

// The bytes EscapeBytes wrote `text` from. False, with the reason in `error`, for a lone
// backslash or one followed by anything but another or "x" and two hexadecimal digits.
bool UnescapeBytes(const std::string& text, std::string& bytes, std::string& error);

// Text for a terminal: every control character (below 0x20, and DEL) as \xNN, so that an
// untrusted text cannot move the cursor or erase a line; other bytes, backslashes too, are
// kept, since they may be the system code page's double-byte characters.
std::string EscapeControls(const std::string& text);

// A zero-filled text field: its bytes up to the first zero (all of them when it has none),
// escaped.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  std::size_t size = 0;
  while (size < N && field[size] != '\0') ++size;
  return EscapeBytes(field, size);
}

}  // namespace inspect
