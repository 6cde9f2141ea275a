#include "inspect/picture_info.h"

#include <cstring>

#include "preflight/jpeg_frame.h"

namespace inspect {
namespace {

bool StartsWith(const unsigned char* data, std::size_t size, const char* signature) {
  const std::size_t length = std::strlen(signature);
  return size >= length && std::memcmp(data, signature, length) == 0;
}

std::uint32_t BigEndian16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}

std::uint32_t LittleEndian(const unsigned char* at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | at[i];
  return value;
}

// Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandalone(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Walks the marker segments from start-of-image to the frame header.
void ReadJpeg(const unsigned char* data, std::size_t size, PictureInfo& info) {
  info.startMarker = true;
  info.endMarker = size >= 4 && data[size - 2] == 0xFF && data[size - 1] == 0xD9;
  // The end where decoders find it, which the picture checks of make and pictures agree on:
  // a logo padded after its end marker is the same picture.
  const preflight::JpegStructure walked = preflight::WalkJpeg(data, size);
  if (walked.walk == preflight::JpegWalk::Complete) {
    info.endMarker = true;
    info.bytesAfterEnd = size - walked.end;
  }
  std::size_t at = 2;
  for (;;) {
    if (at >= size || data[at] != 0xFF) {
      info.problem = at >= size ? "no frame header before the end of the file"
                                : "no marker where a segment should begin";
      return;
    }
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) {
      info.problem = "no frame header before the end of the file";
      return;
    }
    const unsigned marker = data[at++];
    if (IsStandalone(marker)) continue;
    if (marker == 0xD9 || marker == 0xDA) {
      info.problem = marker == 0xD9 ? "the picture ends before a frame header"
                                    : "scan data before a frame header";
      return;
    }
    if (size - at < 2) {
      info.problem = "a segment runs past the end of the file";
      return;
    }
    const std::uint32_t length = BigEndian16(data + at);
    if (length < 2 || length > size - at) {
      info.problem = "a segment runs past the end of the file";
      return;
    }
    if (IsFrameMarker(marker)) {
      const unsigned char* frame = data + at;
      const unsigned components = length >= 8 ? frame[7] : 0;
      if (length < 8 || length < 8 + 3 * components) {
        info.problem = "the frame header is cut short";
        return;
      }
      info.frameHeader = true;
      info.height = BigEndian16(frame + 3);
      info.width = BigEndian16(frame + 5);
      info.bitsPerPixel = frame[2] * components;
      if (!info.endMarker) info.problem = "no end-of-image marker at the end of the file";
      return;
    }
    at += length;
  }
}

// The file header (14 bytes) and the start of the information header.
void ReadBmp(const unsigned char* data, std::size_t size, PictureInfo& info) {
  if (size < 30) {
    info.problem = "the headers are cut short";
    return;
  }
  const std::uint32_t infoSize = LittleEndian(data + 14, 4);
  if (infoSize == 12) {  // the old core header: 16-bit sizes
    info.width = LittleEndian(data + 18, 2);
    info.height = LittleEndian(data + 20, 2);
    info.bitsPerPixel = LittleEndian(data + 24, 2);
    return;
  }
  const auto width = static_cast<std::int32_t>(LittleEndian(data + 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(data + 22, 4));
  // A negative height means rows stored top-down; the picture is as tall either way.
  info.width = static_cast<std::uint32_t>(width);
  info.height = height < 0 ? 0u - static_cast<std::uint32_t>(height)
                           : static_cast<std::uint32_t>(height);
  info.bitsPerPixel = LittleEndian(data + 28, 2);
}

}  // namespace

PictureInfo ReadPictureInfo(const unsigned char* data, std::size_t size) {
  PictureInfo info;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    info.format = PictureFormat::Jpeg;
    ReadJpeg(data, size, info);
  } else if (StartsWith(data, size, "BM")) {
    info.format = PictureFormat::Bmp;
    ReadBmp(data, size, info);
  } else if (StartsWith(data, size, "\x89PNG\r\n\x1a\n")) {
    info.format = PictureFormat::Png;
  } else if (StartsWith(data, size, "GIF8")) {
    info.format = PictureFormat::Gif;
  }
  return info;
}

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Gif:
      return "GIF";
    default:
      return "unknown";
  }
}

}  // namespace inspect
