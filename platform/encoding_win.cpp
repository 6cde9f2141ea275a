#include "platform/encoding.h"

#include <windows.h>

#include <climits>
#include <cstddef>
#include <string>

namespace platform {
namespace {

constexpr UINT kGbkCodePage = 936;

// Multibyte text of `codePage` to UTF-16. With `strict` an invalid sequence fails the
// conversion instead of turning into a replacement character.
bool ToWide(UINT codePage, const std::string& text, bool strict, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), needed) == needed;
}

// UTF-16 to multibyte text of `codePage`. `usedDefault`, when given, reports a character
// the code page cannot hold (it was replaced by the default character).
bool FromWide(UINT codePage, const std::wstring& wide, DWORD flags, BOOL* usedDefault,
              std::string& text) {
  text.clear();
  if (wide.empty()) return true;
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int size = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
  if (needed <= 0) return false;
  text.resize(static_cast<std::size_t>(needed));
  return WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), needed, nullptr,
                             usedDefault) == needed;
}

// No best-fit mapping and no default character: a name is never written as a look-alike.
bool WideToGbk(const std::wstring& wide, std::string& gbk) {
  BOOL usedDefault = FALSE;
  if (!FromWide(kGbkCodePage, wide, WC_NO_BEST_FIT_CHARS, &usedDefault, gbk)) return false;
  return usedDefault == FALSE;
}

}  // namespace

std::string FromUtf8(const std::string& utf8) {
  // A message shown to the operator: a character the code page lacks may show as "?".
  std::wstring wide;
  std::string text;
  if (!ToWide(CP_UTF8, utf8, false, wide) || !FromWide(CP_ACP, wide, 0, nullptr, text)) {
    return utf8;
  }
  return text;
}

std::string ToUtf8(const std::string& text) {
  std::wstring wide;
  std::string utf8;
  if (!ToWide(CP_ACP, text, false, wide) || !FromWide(CP_UTF8, wide, 0, nullptr, utf8)) {
    return text;
  }
  return utf8;
}

bool ToGbk(const std::string& text, std::string& gbk) {
  // The round trip through UTF-16 is the identity for valid GBK text on a Chinese system.
  std::wstring wide;
  return ToWide(CP_ACP, text, true, wide) && WideToGbk(wide, gbk);
}

bool Utf8ToGbk(const std::string& utf8, std::string& gbk) {
  std::wstring wide;
  return ToWide(CP_UTF8, utf8, true, wide) && WideToGbk(wide, gbk);
}

bool GbkToUtf8(const std::string& gbk, std::string& utf8) {
  std::wstring wide;
  return ToWide(kGbkCodePage, gbk, true, wide) && FromWide(CP_UTF8, wide, 0, nullptr, utf8);
}

unsigned SystemCodePage() { return GetACP(); }

}  // namespace platform
