#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/file_bytes.h"

namespace testing_support {

struct ImageSections {
  std::uint32_t flags = 0;
  Bytes archive;
  Bytes logo;  // empty when the image has no logo section
};

// Reads a firmware image at the fixed offsets of its header, without the tool's own code:
// checks the magic, the header CRC, the recorded length, that nothing but the archive and
// logo entries is used, and every section's place and CRC. Failures are reported to the test.
ImageSections ReadImage(const Bytes& image);

// Unpacks a 7z archive with 7-Zip (the 7z.exe beside the test program on Windows, Debian's
// 7zz natively) below `scratchFolder` and returns each file by its path inside the archive,
// folders joined with "/".
std::map<std::string, Bytes> UnpackArchive(const Bytes& archive, const std::string& scratchFolder);

// Compares unpacked files with the expected ones, naming each file that differs.
void ExpectFiles(const std::map<std::string, Bytes>& actual,
                 const std::map<std::string, Bytes>& expected);

}  // namespace testing_support
