#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/image_header.h"

namespace image {

// One kind of section: its flag bit and the label it goes by in diagnostics.
struct SectionKind {
  std::uint32_t flag;
  const char* label;
};

// In flag order, which is also the order of the sections in the file and of their entries in
// the header.
inline constexpr std::array<SectionKind, 6> kSectionKinds{{
    {SECTION_KERNEL, "kernel"},
    {SECTION_ROOTFS, "rootfs"},
    {SECTION_UBOOT, "uboot"},
    {SECTION_TGZ, "tgz"},
    {SECTION_OEM, "oem"},
    {SECTION_LOGO, "logo"},
}};

// Every bit that names a section; higher bits of `type` have no meaning in the format.
inline constexpr std::uint32_t kSectionFlagMask = 0x3F;

// The start, size and crc of the `index`-th section's entry (flag order), whatever its flag
// says; the kernel and rootfs entries without their version texts.
SectionInfo section_entry(const ImageHeader& header, std::size_t index);

// True when the first 8 bytes are "TUVEK888" or "FIRMWARE", compared byte for byte.
bool has_accepted_magic(const ImageHeader& header);

}  // namespace image
