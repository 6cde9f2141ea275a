#include "signing/small_file.h"

#include <cerrno>
#include <cstring>

#include "platform/raw_file.h"

namespace signing {

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, SecretBytes& bytes,
                            std::string& error) {
  platform::RawFile file;
  if (!file.OpenForReading(path.c_str())) {
    error = std::strerror(errno);
    return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Unreadable;
  }
  // One byte more than allowed tells a file over the limit without reading it all.
  SecretBytes buffer(limit + 1);
  std::size_t total = 0;
  while (total < buffer.size()) {
    const int got = file.Read(buffer.data() + total, static_cast<unsigned>(buffer.size() - total));
    if (got < 0) {
      error = std::strerror(errno);
      return SmallFileRead::Unreadable;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > limit) return SmallFileRead::TooLarge;
  bytes = SecretBytes(buffer.data(), total);
  return SmallFileRead::Ok;
}

}  // namespace signing
