#include "image/crc32.h"

namespace image {
namespace {

// Slicing-by-16: entry [k][b] is the register contribution of byte b followed by k zero bytes,
// so sixteen input bytes cost sixteen independent lookups instead of a chain of sixteen.
constexpr std::size_t kSlices = 16;
using SliceTables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr SliceTables make_slice_tables() {
  SliceTables tables{};
  tables[0] = crc32_table;
  for (std::size_t k = 1; k < kSlices; ++k) {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint32_t previous = tables[k - 1][b];
      tables[k][b] = (previous >> 8) ^ crc32_table[previous & 0xFFu];
    }
  }
  return tables;
}

constexpr SliceTables kSliceTables = make_slice_tables();
static_assert(kSliceTables[0][1] == 0x77073096u, "slice 0 is the byte table");

constexpr std::uint32_t byte_step(std::uint32_t crc, unsigned char byte) {
  return (crc >> 8) ^ crc32_table[(crc ^ byte) & 0xFFu];
}

// Bytes are combined explicitly, so the result does not depend on the host's byte order or
// on the alignment of `p`.
inline std::uint32_t load_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint32_t sixteen_bytes(std::uint32_t crc, const unsigned char* p) {
  const auto& t = kSliceTables;
  crc ^= load_le32(p);
  return t[15][crc & 0xFFu] ^ t[14][(crc >> 8) & 0xFFu] ^ t[13][(crc >> 16) & 0xFFu] ^
         t[12][crc >> 24] ^ t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^
         t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^
         t[0][p[15]];
}

// Sixteen zero bytes: the input bytes' lookups all give 0.
constexpr std::uint32_t sixteen_zero_bytes(std::uint32_t crc) {
  const auto& t = kSliceTables;
  return t[15][crc & 0xFFu] ^ t[14][(crc >> 8) & 0xFFu] ^ t[13][(crc >> 16) & 0xFFu] ^
         t[12][crc >> 24];
}

// Even sliced, one register is a chain of dependent table loads, and the processor waits on
// it. Two lanes over neighbouring stretches of kLaneBytes run as independent chains and are
// joined afterwards: the register step is linear, so
//   crc(r, A then B) = advance(crc(r, A), |B| zero bytes) ^ crc(0, B),
// and advancing over a fixed number of zero bytes is itself linear, four lookups.
constexpr std::size_t kLaneBytes = 256;
constexpr std::size_t kLanes = 2;
using ShiftTables = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr ShiftTables make_shift_tables() {
  ShiftTables tables{};
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t crc = b << (8 * k);
      for (std::size_t i = 0; i < kLaneBytes / kSlices; ++i) crc = sixteen_zero_bytes(crc);
      tables[k][b] = crc;
    }
  }
  return tables;
}

constexpr ShiftTables kShiftTables = make_shift_tables();

inline std::uint32_t advance_lane(std::uint32_t crc) {
  const auto& t = kShiftTables;
  return t[0][crc & 0xFFu] ^ t[1][(crc >> 8) & 0xFFu] ^ t[2][(crc >> 16) & 0xFFu] ^ t[3][crc >> 24];
}

inline std::uint32_t two_lanes(std::uint32_t crc, const unsigned char* p) {
  std::uint32_t second = 0;
  for (std::size_t i = 0; i < kLaneBytes; i += kSlices) {
    crc = sixteen_bytes(crc, p + i);
    second = sixteen_bytes(second, p + kLaneBytes + i);
  }
  return advance_lane(crc) ^ second;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (; size >= kLanes * kLaneBytes; size -= kLanes * kLaneBytes, p += kLanes * kLaneBytes) {
    crc = two_lanes(crc, p);
  }
  for (; size >= kSlices; size -= kSlices, p += kSlices) crc = sixteen_bytes(crc, p);
  for (; size > 0; --size, ++p) crc = byte_step(crc, *p);
  return crc;
}

}  // namespace image
