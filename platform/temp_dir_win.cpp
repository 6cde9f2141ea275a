#include <windows.h>

#include <string>

#include "platform/temp_dir.h"
#include "platform/unique_name.h"

namespace platform {
namespace {

// Attempts before giving up on finding a free name: a clash is already unlikely.
constexpr int kAttempts = 100;

// Makes each missing folder along `folder`; results are not looked at, the caller's own
// folder creation tells.
void MakeChain(const std::string& folder) {
  for (std::size_t at = 0; at < folder.size(); ++at) {
    if (IsDBCSLeadByte(static_cast<BYTE>(folder[at])) != FALSE) {
      ++at;
      continue;
    }
    if ((folder[at] == '\\' || folder[at] == '/') && at > 0 && folder[at - 1] != ':') {
      CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    }
  }
  CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

bool TempDirectory(std::string& out) {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  // A result of MAX_PATH or more is the size the path would need, not the path.
  if (length == 0 || length >= MAX_PATH) return false;
  out.assign(buffer, length);
  return true;
}

bool MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& made) {
  bool chainMade = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string candidate = parent + prefix + UniqueSuffix();
    if (CreateDirectoryA(candidate.c_str(), nullptr) != FALSE) {
      made = candidate;
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && !chainMade) {
      MakeChain(parent);
      chainMade = true;
      continue;
    }
    if (error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

}  // namespace platform
