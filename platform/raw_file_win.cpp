#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdio>

#include "platform/raw_file.h"

namespace platform {

bool RawFile::OpenForReading(const char* path) {
  Close();
  handle_ = ::_open(path, _O_RDONLY | _O_BINARY);
  return handle_ >= 0;
}

std::int64_t RawFile::SeekToEnd() {
  const __int64 end = ::_lseeki64(handle_, 0, SEEK_END);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool RawFile::SeekToStart() { return ::_lseeki64(handle_, 0, SEEK_SET) == 0; }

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
