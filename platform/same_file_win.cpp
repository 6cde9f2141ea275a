#include <windows.h>

#include "platform/same_file.h"

namespace platform {
namespace {

struct Identity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

bool ReadIdentity(const std::string& path, Identity& out) {
  // No access rights are asked for, so a file that another program holds open still answers;
  // the backup flag lets folders be opened too.
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL read = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (read == FALSE) return false;
  out.volume = info.dwVolumeSerialNumber;
  out.indexHigh = info.nFileIndexHigh;
  out.indexLow = info.nFileIndexLow;
  return true;
}

}  // namespace

bool SameFile(const std::string& first, const std::string& second) {
  Identity a;
  Identity b;
  if (!ReadIdentity(first, a) || !ReadIdentity(second, b)) return false;
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

}  // namespace platform
