#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raw_file.h"

namespace inspect {

// An image file opened for one front-to-back pass, with its length measured once.
class ImageFile {
 public:
  // False, with the system's reason in `error`, when the file cannot be opened or measured.
  bool Open(const std::string& path, std::string& error);
  std::uint64_t Length() const { return length_; }
  // Fills `buffer` until it is full or the file ends; `got` tells how far. False on a read
  // failure.
  bool ReadUpTo(unsigned char* buffer, std::size_t size, std::size_t& got, std::string& error);

 private:
  platform::RawFile file_;
  std::uint64_t length_ = 0;
};

}  // namespace inspect
