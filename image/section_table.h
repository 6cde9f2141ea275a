#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/image_header.h"

namespace image {

// One kind of section: its flag bit, the label it goes by in diagnostics, and where its entry
// lies in the stored header (the kernel and rootfs entries with their version texts).
struct SectionKind {
  std::uint32_t flag;
  const char* label;
  std::size_t entryAt;
  std::size_t entryWidth;
};

// In flag order, which is also the order of the sections in the file and of their entries in
// the header. The entry offsets come from the header record, whose layout is pinned to the
// stored one, so the two cannot drift apart.
inline constexpr std::array<SectionKind, 6> kSectionKinds{{
    {SECTION_KERNEL, "kernel", offsetof(ImageHeader, kernelInfo), sizeof(KernelSectionInfo)},
    {SECTION_ROOTFS, "rootfs", offsetof(ImageHeader, fsInfo), sizeof(RootfsSectionInfo)},
    {SECTION_UBOOT, "uboot", offsetof(ImageHeader, ubootInfo), sizeof(SectionInfo)},
    {SECTION_TGZ, "tgz", offsetof(ImageHeader, cfgInfo), sizeof(SectionInfo)},
    {SECTION_OEM, "oem", offsetof(ImageHeader, oemInfo), sizeof(SectionInfo)},
    {SECTION_LOGO, "logo", offsetof(ImageHeader, logoInfo), sizeof(SectionInfo)},
}};
inline constexpr std::size_t kSectionCount = kSectionKinds.size();

// Every bit that names a section; higher bits of `type` have no meaning in the format.
inline constexpr std::uint32_t kSectionFlagMask = 0x3F;

inline bool section_present(std::uint32_t flags, std::size_t index) {
  return (flags & kSectionKinds[index].flag) != 0;
}

// The start, size and crc of the `index`-th section's entry (flag order), whatever its flag
// says; the kernel and rootfs entries without their version texts.
SectionInfo section_entry(const ImageHeader& header, std::size_t index);

// Stores start, size and crc into the `index`-th entry; a version text is left as it is.
void set_section_entry(ImageHeader& header, std::size_t index, const SectionInfo& entry);

// True when the first 8 bytes are "TUVEK888" or "FIRMWARE", compared byte for byte.
bool has_accepted_magic(const ImageHeader& header);

}  // namespace image
