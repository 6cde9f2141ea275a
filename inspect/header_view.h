#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_header.h"

namespace inspect {

// One section that the flag word marks present, with its entry as stored.
struct SectionView {
  std::size_t index;  // in flag order: kernel 0 ... logo 5
  std::uint32_t flag;
  const char* label;
  image::SectionInfo entry;
  // Where the section ends, in 64 bits: start + size may not fit the header's own fields.
  std::uint64_t End() const { return std::uint64_t{entry.start} + entry.size; }
};

// An image's header as far as the file holds it, with the file's real length. Every field is
// taken from the stored bytes; a file shorter than the header leaves the rest zero.
struct HeaderView {
  std::uint64_t length = 0;   // of the whole file
  std::size_t available = 0;  // header bytes the file holds, at most 1556
  image::HeaderBytes bytes{};
  image::ImageHeader header{};
  // The CRC-32 of the 1556 bytes read with the CRC field as zero.
  std::uint32_t computedCrc = 0;

  bool Complete() const { return available == image::kHeaderSize; }
  // Whether the `width` bytes at `offset` of the header are in the file.
  bool Holds(std::size_t offset, std::size_t width) const { return offset + width <= available; }
  // The sections whose flag is set, in flag order.
  std::vector<SectionView> PresentSections() const;
  // Bits of the flag word that name no section.
  std::uint32_t UnknownFlags() const;
};

// Where the `index`-th section's entry (flag order) lies in the header, and how long it is:
// the kernel and rootfs entries with their version texts.
struct Extent {
  std::size_t offset;
  std::size_t width;
};
Extent EntryExtent(std::size_t index);

// `available` bytes of a header (any more are ignored) from a file of `length` bytes.
HeaderView DescribeHeader(const unsigned char* bytes, std::size_t available, std::uint64_t length);

// Reads the header of the image at `path`. False, with the reason in `error`, when the file
// cannot be opened or read.
bool ReadHeader(const std::string& path, HeaderView& view, std::string& error);

}  // namespace inspect
