#include "platform/console_text.h"

#include <io.h>
#include <windows.h>

#include <vector>

namespace platform {
namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

}  // namespace

void WriteUtf8(std::FILE* stream, const std::string& utf8) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr || utf8.empty()) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  if (length <= 0) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  std::vector<wchar_t> wide(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  std::fflush(stream);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(length), &written, nullptr);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

}  // namespace platform
