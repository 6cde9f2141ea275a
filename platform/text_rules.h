#pragma once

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

}  // namespace platform
