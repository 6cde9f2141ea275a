#include "image/crc32.h"

#include <isa-l/crc.h>

namespace image {

// ISA-L folds the input with carry-less multiplies and picks the widest code the processor runs
// at first use. Its routine speaks in finished CRCs (it complements on the way in and out), while
// callers here carry the raw register between blocks: the two differ by exactly that complement.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  if (size == 0) return crc;
  const std::uint32_t finished =
      crc32_gzip_refl(crc32_final(crc), static_cast<const unsigned char*>(data), size);
  return crc32_final(finished);
}

}  // namespace image
