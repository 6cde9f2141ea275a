#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/raw_file.h"

namespace platform {

bool RawFile::OpenForReading(const char* path) {
  Close();
  do {
    handle_ = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (handle_ < 0 && errno == EINTR);
  return handle_ >= 0;
}

std::int64_t RawFile::SeekToEnd() {
  const off_t end = ::lseek(handle_, 0, SEEK_END);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool RawFile::SeekToStart() { return ::lseek(handle_, 0, SEEK_SET) == 0; }

int RawFile::Read(void* buffer, unsigned size) {
  const auto wanted = size > INT_MAX ? static_cast<std::size_t>(INT_MAX) : std::size_t{size};
  ssize_t got = 0;
  do {
    got = ::read(handle_, buffer, wanted);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<int>(got);
}

void RawFile::Close() {
  if (handle_ >= 0) {
    // The handle is gone whatever close() answers; a retry could close someone else's.
    ::close(handle_);
    handle_ = -1;
  }
}

}  // namespace platform
