#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/raw_file.h"

namespace platform {
namespace {

// 0 for a file on a disk; otherwise the error number that explains the refusal. A character
// device (NUL, CON, COM1) or a pipe has no end, and a folder no length.
int RefusalOf(int handle) {
  const auto system = reinterpret_cast<HANDLE>(::_get_osfhandle(handle));
  if (system == INVALID_HANDLE_VALUE || GetFileType(system) != FILE_TYPE_DISK) return EINVAL;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(system, &information)) return EINVAL;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return 0;
}

}  // namespace

bool RawFile::OpenForReading(const char* path) {
  Close();
  // Not inherited: a program another thread starts must not hold this file open after we
  // are done with it, where it would stop the file, or its folder, from being removed.
  handle_ = ::_open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (handle_ < 0) return false;
  const int reason = RefusalOf(handle_);
  if (reason != 0) {
    Close();
    errno = reason;
    return false;
  }
  return true;
}

std::int64_t RawFile::SeekToEnd() {
  const __int64 end = ::_lseeki64(handle_, 0, SEEK_END);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool RawFile::SeekToStart() { return ::_lseeki64(handle_, 0, SEEK_SET) == 0; }

bool RawFile::SeekTo(std::int64_t offset) {
  return offset >= 0 && ::_lseeki64(handle_, offset, SEEK_SET) == offset;
}

int RawFile::Read(void* buffer, unsigned size) {
  const unsigned wanted = size > INT_MAX ? static_cast<unsigned>(INT_MAX) : size;
  return ::_read(handle_, buffer, wanted);
}

void RawFile::Close() {
  if (handle_ >= 0) {
    ::_close(handle_);
    handle_ = -1;
  }
}

}  // namespace platform
