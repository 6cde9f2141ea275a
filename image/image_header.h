#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace image {

// Section flags: the bits of ImageHeader::type. Their order is the order of the sections in
// the file and of their entries in the header.
constexpr std::uint32_t SECTION_KERNEL = 0x01;
constexpr std::uint32_t SECTION_ROOTFS = 0x02;
constexpr std::uint32_t SECTION_UBOOT = 0x04;
constexpr std::uint32_t SECTION_TGZ = 0x08;  // the customisation archive
constexpr std::uint32_t SECTION_OEM = 0x10;
constexpr std::uint32_t SECTION_LOGO = 0x20;  // the boot logo

constexpr std::size_t kHeaderSize = 1556;
constexpr std::size_t kVersionSize = 256;
constexpr std::size_t kMagicSize = 8;

constexpr char kMagicTuvek[kMagicSize + 1] = "TUVEK888";     // what this tool writes
constexpr char kMagicFirmware[kMagicSize + 1] = "FIRMWARE";  // also accepted by the checker

struct SectionInfo {
  std::uint32_t start;  // offset of the section's first byte in the file
  std::uint32_t size;
  std::uint32_t crc;  // CRC-32 of the section's bytes
};

struct KernelSectionInfo {
  std::uint32_t start;
  std::uint32_t size;
  std::uint32_t crc;
  char version[kVersionSize];  // zero-filled; a text that fills it has no terminator
};

// Note the order: the version text comes before the CRC here, unlike the kernel entry.
struct RootfsSectionInfo {
  std::uint32_t start;
  std::uint32_t size;
  char version[kVersionSize];
  std::uint32_t crc;
};

// The in-memory record of the 1556-byte header. Its memory is never written to or read from
// a file as it stands: serialize_header and parse_header move it field by field, little-endian.
struct ImageHeader {
  char magicNumber[kMagicSize];  // no terminator
  std::uint32_t header_crc;      // computed while this field holds 0
  std::uint32_t file_size;       // the header plus all present sections
  std::uint32_t type;            // section flags, stored as given
  KernelSectionInfo kernelInfo;
  RootfsSectionInfo fsInfo;
  SectionInfo ubootInfo;
  SectionInfo cfgInfo;  // the "tgz" section
  SectionInfo oemInfo;
  SectionInfo logoInfo;
  std::uint32_t reserved;                    // 0 in every image written
  unsigned char padding[kHeaderSize - 608];  // 0 in every image written
};

// The record mirrors the file: same size and the same offsets, so no field is ever misplaced
// by a change of declaration order.
static_assert(sizeof(ImageHeader) == kHeaderSize, "the header record is 1556 bytes");
static_assert(offsetof(ImageHeader, header_crc) == 8, "header layout");
static_assert(offsetof(ImageHeader, kernelInfo) == 20, "header layout");
static_assert(offsetof(ImageHeader, kernelInfo) + offsetof(KernelSectionInfo, version) == 32,
              "header layout");
static_assert(offsetof(ImageHeader, fsInfo) == 288, "header layout");
static_assert(offsetof(ImageHeader, fsInfo) + offsetof(RootfsSectionInfo, crc) == 552,
              "header layout");
static_assert(offsetof(ImageHeader, ubootInfo) == 556, "header layout");
static_assert(offsetof(ImageHeader, cfgInfo) == 568, "header layout");
static_assert(offsetof(ImageHeader, oemInfo) == 580, "header layout");
static_assert(offsetof(ImageHeader, logoInfo) == 592, "header layout");
static_assert(offsetof(ImageHeader, reserved) == 604, "header layout");
static_assert(offsetof(ImageHeader, padding) == 608, "header layout");

using HeaderBytes = std::array<unsigned char, kHeaderSize>;

// The header as it is stored in the file, little-endian at fixed offsets on any host.
HeaderBytes serialize_header(const ImageHeader& header);
ImageHeader parse_header(const HeaderBytes& bytes);

// CRC-32 of the header's 1556 stored bytes exactly as the record stands; header_crc is not
// touched, so the caller zeroes it first (and restores it, when verifying).
std::uint32_t get_header_crc(const ImageHeader& header);

}  // namespace image
