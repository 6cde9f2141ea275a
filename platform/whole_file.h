#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

enum class WholeFileStatus { Read, Missing, Unreadable, TooLarge };

struct WholeFileRead {
  WholeFileStatus status = WholeFileStatus::Unreadable;
  std::size_t size = 0;  // the bytes now in the buffer, when Read
  int systemError = 0;   // errno, when Missing or Unreadable
};

// Reads the whole regular file at `path` into `buffer`, which has room for `limit` bytes. A
// file with more bytes than that is TooLarge, however it grew while being read; a folder,
// device or pipe is Unreadable. The buffer is the caller's so that a secret is read straight
// into a holder that wipes it.
WholeFileRead ReadWholeFile(const std::string& path, unsigned char* buffer, std::size_t limit);

// The same into `bytes`, which holds exactly the file when it was Read and is empty otherwise.
// `limit` bytes are set aside while reading, so the limit is meant to be modest.
WholeFileRead ReadWholeFile(const std::string& path, std::size_t limit,
                            std::vector<unsigned char>& bytes);

}  // namespace platform
