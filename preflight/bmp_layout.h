#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace preflight {

// The fields of a BMP's file and bitmap headers that decide how it is drawn.
struct BmpLayout {
  std::uint32_t headerSize = 0;  // 12 (core), 40, 52, 56, 64, 108 or 124
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // without the sign that marks a top-down bitmap
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, ...
  std::uint32_t pixelOffset = 0;

  static constexpr std::uint32_t kUncompressed = 0;
};

enum class BmpRead { Complete, Truncated, Damaged };

struct BmpStructure {
  BmpRead read = BmpRead::Damaged;
  bool hasLayout = false;
  BmpLayout layout;
  std::string detail;  // why Truncated or Damaged
};

// Reads the headers of a BMP and checks that the pixel data they describe is all there. The
// data must begin with "BM".
BmpStructure ReadBmp(const std::uint8_t* data, std::size_t size);

// "none", "RLE8", "RLE4", "bit fields", ...; "" for a value without a name.
const char* BmpCompressionName(std::uint32_t compression);

}  // namespace preflight
