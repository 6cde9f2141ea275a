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

enum class Fresh { kMade, kParentMissing, kFailed };

// Tries `base` + a new suffix until one folder is created: CreateDirectory fails on a name
// that exists, so the folder is ours alone.
Fresh MakeFresh(const std::string& base, std::string& made) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string candidate = base + UniqueSuffix();
    if (CreateDirectoryA(candidate.c_str(), nullptr) != FALSE) {
      made = candidate;
      return Fresh::kMade;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return Fresh::kParentMissing;
    if (error != ERROR_ALREADY_EXISTS) return Fresh::kFailed;
  }
  return Fresh::kFailed;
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
  Fresh result = MakeFresh(parent + prefix, made);
  if (result == Fresh::kParentMissing) {
    MakeChain(parent);
    result = MakeFresh(parent + prefix, made);
  }
  return result == Fresh::kMade;
}

bool MakeUniqueFolderIn(const std::string& folder, const std::string& prefix, std::string& made) {
  return MakeFresh(folder + prefix, made) == Fresh::kMade;
}

}  // namespace platform
