#pragma once

#include <cstddef>
#include <string>

namespace platform {

// How the system's narrow text and paths are read. Pure logic takes these as a parameter so
// one table of cases runs on both builds.
struct TextRules {
  char separator;                        // '\\' on Windows, '/' on POSIX
  bool (*isLeadByte)(unsigned char byte);  // first byte of a double-byte character
};

// Windows on a Chinese system: backslash, GBK (code page 936) lead bytes 0x81..0xFE.
TextRules WindowsGbkRules();
// POSIX with UTF-8: slash; UTF-8 never hides an ASCII byte inside a character.
TextRules PosixUtf8Rules();
// The rules of the running system (on Windows the active code page's lead bytes).
TextRules NativeRules();

// Where the folder part of `path` ends: the last "/" or the rules' own separator that starts
// a character, so the second byte of a GBK character (0x5C in "乗") never cuts a name. npos
// when there is none.
std::size_t LastSeparator(const std::string& path, const TextRules& rules);
// The folder part of `path` with its separator ("" when it has none) and the name after it.
std::string FolderPart(const std::string& path, const TextRules& rules);
std::string NamePart(const std::string& path, const TextRules& rules);

}  // namespace platform
