#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace image {

// The reflected CRC-32 of ISO-HDLC / IEEE 802.3 (polynomial 0xEDB88320).
constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;
constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

constexpr std::array<std::uint32_t, 256> make_crc32_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int step = 0; step < 8; ++step) {
      value = (value & 1u) != 0 ? (value >> 1) ^ kCrc32Polynomial : value >> 1;
    }
    table[i] = value;
  }
  return table;
}

// The byte-at-a-time table: register = (register >> 8) ^ crc32_table[(register ^ byte) & 0xFF].
inline constexpr std::array<std::uint32_t, 256> crc32_table = make_crc32_table();

// Runs the register over `size` more bytes. Start the register at kCrc32Start, carry it through
// every block of one run, and finish with crc32_final once.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size);

constexpr std::uint32_t crc32_final(std::uint32_t crc) { return crc ^ 0xFFFFFFFFu; }

// The CRC-32 of one whole buffer.
inline std::uint32_t crc32_of(const void* data, std::size_t size) {
  return crc32_final(crc32_update(kCrc32Start, data, size));
}

}  // namespace image
