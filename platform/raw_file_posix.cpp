#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/raw_file.h"

namespace platform {
namespace {

// Closes the handle, leaving `reason` in errno for the caller's message; always false.
bool Refuse(int& handle, int reason) {
  ::close(handle);
  handle = -1;
  errno = reason;
  return false;
}

}  // namespace

bool RawFile::OpenForReading(const char* path) {
  Close();
  // Without a writer a FIFO would hold a blocking open for ever, and a terminal would become
  // the controlling one: neither may happen before the kind of the file is known.
  do {
    handle_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (handle_ < 0 && errno == EINTR);
  if (handle_ < 0) return false;
  struct stat status {};
  if (::fstat(handle_, &status) != 0) return Refuse(handle_, errno);
  // A folder has no length, and a device or pipe no end: reading one may never finish.
  if (S_ISDIR(status.st_mode)) return Refuse(handle_, EISDIR);
  if (!S_ISREG(status.st_mode)) return Refuse(handle_, EINVAL);
  const int flags = ::fcntl(handle_, F_GETFL);
  if (flags < 0 || ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Refuse(handle_, errno);
  }
  return true;
}

std::int64_t RawFile::SeekToEnd() {
  const off_t end = ::lseek(handle_, 0, SEEK_END);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool RawFile::SeekToStart() { return ::lseek(handle_, 0, SEEK_SET) == 0; }

bool RawFile::SeekTo(std::int64_t offset) {
  return offset >= 0 && ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) == offset;
}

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
