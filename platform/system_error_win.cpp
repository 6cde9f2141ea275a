#include <windows.h>

#include "platform/system_error.h"

namespace platform {

std::string LastSystemError() {
  const DWORD error = GetLastError();
  char* text = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // English first, as every other message of the command line; the system's own language
  // when English is not installed.
  for (const DWORD language : {static_cast<DWORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                               static_cast<DWORD>(0)}) {
    if (FormatMessageA(flags, nullptr, error, language, reinterpret_cast<LPSTR>(&text), 0,
                       nullptr) != 0) {
      break;
    }
  }
  std::string reason = text != nullptr ? text : "system error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace platform
