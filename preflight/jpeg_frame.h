#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace preflight {

// The first frame header (SOFn) of a JPEG and what the segments around it say of its colours.
struct JpegFrame {
  std::uint8_t marker = 0;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
  int precision = 0;        // bits per component
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // 0 when a later DNL segment carries it
  int components = 0;
  // The transform byte of an Adobe APP14 segment before the frame, or -1 without one: it is
  // what tells CMYK (0) from YCCK (2) and RGB (0) from YCbCr (1).
  int adobeTransform = -1;
  // True when three components are labelled 'R', 'G', 'B'.
  bool rgbComponentIds = false;

  bool IsBaseline() const { return marker == 0xC0; }
  bool IsProgressive() const { return marker == 0xC2; }
};

enum class JpegWalk { Complete, Truncated, Damaged };

struct JpegStructure {
  JpegWalk walk = JpegWalk::Damaged;
  bool hasFrame = false;
  JpegFrame frame;
  std::string detail;  // why Truncated or Damaged
  std::size_t end = 0;  // Complete: the offset just past the end-of-image marker
};

// Walks the marker segments and entropy-coded data of a JPEG from its start-of-image marker
// to its end-of-image marker, where decoders stop: what follows it (padding, say) is no part
// of the picture. The data must begin with FF D8.
JpegStructure WalkJpeg(const std::uint8_t* data, std::size_t size);

// "baseline", "extended sequential", "progressive", "lossless", ... for a SOFn marker.
const char* JpegCodingName(std::uint8_t marker);
// "grayscale", "YCbCr", "RGB", "CMYK", "YCCK", or "" when the count has no usual meaning.
const char* JpegColourName(const JpegFrame& frame);

}  // namespace preflight
