#include <windows.h>

#include "platform/temp_dir.h"

namespace platform {

bool TempDirectory(std::string& out) {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  // A result of MAX_PATH or more is the size the path would need, not the path.
  if (length == 0 || length >= MAX_PATH) return false;
  out.assign(buffer, length);
  return true;
}

}  // namespace platform
