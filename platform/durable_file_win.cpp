#include <windows.h>

#include "platform/durable_file.h"

namespace platform {

bool FlushFile(const std::string& path) {
  // FlushFileBuffers needs a handle open for writing; nothing is written through it.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != FALSE;
  const DWORD saved = GetLastError();
  CloseHandle(file);
  SetLastError(saved);
  return flushed;
}

// NTFS keeps its own log of the rename; a folder cannot be flushed through this interface.
bool FlushFolder(const std::string&) { return true; }

}  // namespace platform
