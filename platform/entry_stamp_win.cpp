#include "platform/entry_stamp.h"

#include <windows.h>

namespace platform {
namespace {

// FILETIME counts 100-nanosecond steps from 1601; 1970 is this many seconds later.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;

FILETIME ToFileTime(std::int64_t unixSeconds) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(unixSeconds + kSecondsFrom1601To1970) * 10000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

}  // namespace

bool StampEntry(const std::string& path, std::int64_t unixSeconds, bool isFolder) {
  const DWORD attributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // The folder attribute cannot be set, only kept: a folder gets no other one.
  if (!SetFileAttributesA(path.c_str(), isFolder ? FILE_ATTRIBUTE_NORMAL : attributes)) {
    return false;
  }
  // A folder opens only with backup semantics.
  const HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, isFolder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME time = ToFileTime(unixSeconds);
  BOOL set = SetFileTime(handle, &time, &time, &time);
  // A file system may keep only part of the range and clamp the rest without a word: the
  // entry must hold the moment asked for.
  FILETIME kept{};
  if (set != 0 && GetFileTime(handle, nullptr, nullptr, &kept) != 0 &&
      (kept.dwLowDateTime != time.dwLowDateTime || kept.dwHighDateTime != time.dwHighDateTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    set = FALSE;
  }
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
  return set != 0;
}

}  // namespace platform
