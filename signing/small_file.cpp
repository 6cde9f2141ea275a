#include "signing/small_file.h"

#include <cstring>

#include "platform/whole_file.h"

namespace signing {

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, SecretBytes& bytes,
                            std::string& error) {
  // Read straight into a holder that wipes itself, so no copy of a key is left behind.
  SecretBytes buffer(limit);
  const platform::WholeFileRead read = platform::ReadWholeFile(path, buffer.data(), limit);
  switch (read.status) {
    case platform::WholeFileStatus::Read:
      bytes = SecretBytes(buffer.data(), read.size);
      return SmallFileRead::Ok;
    case platform::WholeFileStatus::TooLarge:
      return SmallFileRead::TooLarge;
    case platform::WholeFileStatus::Missing:
      error = std::strerror(read.systemError);
      return SmallFileRead::Missing;
    case platform::WholeFileStatus::Unreadable:
      break;
  }
  error = std::strerror(read.systemError);
  return SmallFileRead::Unreadable;
}

}  // namespace signing
