#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A read-only, binary (no newline translation) low-level handle of the C run time, with
// 64-bit seeks. The handle is closed once, by Close() or by the destructor, whichever first.
class RawFile {
 public:
  RawFile() = default;
  ~RawFile() { Close(); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // False when the path cannot be opened or names anything but a regular file (a folder, a
  // device, a pipe); errno then tells why (EISDIR for a folder, EINVAL for the others).
  bool OpenForReading(const char* path);
  bool IsOpen() const { return handle_ >= 0; }

  // The length of the file as the offset reached by seeking to its end, or -1.
  std::int64_t SeekToEnd();
  bool SeekToStart();
  // Moves to `offset` bytes from the start; false when the offset is negative or the seek fails.
  bool SeekTo(std::int64_t offset);
  // Bytes read (at most `size`), 0 at the end of the file, -1 on a failure.
  int Read(void* buffer, unsigned size);
  void Close();

 private:
  int handle_ = -1;
};

// Why OpenForReading failed, from the errno it left, in English: "not a regular file" for a
// device or a pipe, the system's text for anything else.
std::string OpenFailureText(int error);

}  // namespace platform
