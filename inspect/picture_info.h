#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace inspect {

enum class PictureFormat { Unknown, Jpeg, Bmp, Png, Gif };

// What the bytes of a picture file say about it, read from its structure only (nothing is
// decoded). For a JPEG: its start and end markers and its frame header; for a BMP: its file
// and information headers. `problem` names the first thing that breaks the format.
struct PictureInfo {
  PictureFormat format = PictureFormat::Unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned bitsPerPixel = 0;  // JPEG: components times sample precision
  bool startMarker = false;   // JPEG: the file begins with start-of-image
  bool endMarker = false;     // JPEG: the picture ends with end-of-image
  // JPEG: the bytes after the end-of-image marker, where decoders stop reading.
  std::uint64_t bytesAfterEnd = 0;
  bool frameHeader = false;   // JPEG: a whole frame header was found
  std::string problem;        // empty when the structure holds together
};

PictureInfo ReadPictureInfo(const unsigned char* data, std::size_t size);

// "JPEG", "BMP", "PNG", "GIF", or "unknown".
const char* FormatName(PictureFormat format);

}  // namespace inspect
