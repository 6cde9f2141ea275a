#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// `count` bytes of a fixed pseudo-random sequence: incompressible, reproducible.
Bytes NoiseBytes(std::size_t count, std::uint32_t start = 1);

// Fields of a stored image read back independently of the tool's own code.
std::uint32_t LittleEndian32(const Bytes& bytes, std::size_t offset);
// CRC-32 computed by zlib, not by the tool.
std::uint32_t ZlibCrc32(const unsigned char* data, std::size_t size);
inline std::uint32_t ZlibCrc32(const Bytes& bytes) { return ZlibCrc32(bytes.data(), bytes.size()); }

}  // namespace testing_support
