#pragma once

#include <cstdint>

namespace image {

// Writes a firmware image to `output`: the 1556-byte header, then the file of every section
// whose flag is set in `flags`, in flag order. Paths of sections whose flag is clear are not
// used; the version texts go into the kernel and rootfs entries when those sections are
// written. Progress and failures are printed on standard output.
// Returns 0 when the whole image was written, -7 when the output cannot be created (after
// showing "open firmware file error" through the message box hook), and -1 on any other
// failure: an input that cannot be opened (folders, devices and pipes are refused), measured,
// checksummed or read, inputs too large for the header's 32-bit fields, an input whose bytes
// as copied differ in number or CRC from what the header records ("<section> changed while
// the image was written"), or a failed write, flush or close of the output. After a failure
// of the system's (opening, reading, writing), errno holds its reason.
int write_firmware_image(const char* kernel, const char* rootfs, const char* uboot, const char* tgz,
                         const char* oem, const char* logo, const char* kernelVersion,
                         const char* rootfsVersion, const char* output, std::uint32_t flags);

// The same under another magic: the eight bytes at `magic` go into the header as they are.
// Images taken apart are made again with the magic they had.
int write_firmware_image_as(const char* magic, const char* kernel, const char* rootfs,
                            const char* uboot, const char* tgz, const char* oem, const char* logo,
                            const char* kernelVersion, const char* rootfsVersion,
                            const char* output, std::uint32_t flags);

}  // namespace image
