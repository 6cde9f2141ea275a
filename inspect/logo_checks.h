#pragma once

#include <cstddef>
#include <cstdint>

#include "inspect/finding.h"
#include "inspect/picture_info.h"

namespace inspect {

// What the dialog asks of a boot logo: a 24-bit JPEG of 1280 x 720, under 128 KB.
constexpr std::uint32_t kLogoWidth = 1280;
constexpr std::uint32_t kLogoHeight = 720;
constexpr unsigned kLogoBits = 24;
constexpr std::uint64_t kLogoSizeLimit = 128u * 1024u;

struct LogoCheck {
  PictureInfo picture;
  std::uint64_t size = 0;
  Findings failures;  // not a whole JPEG
  Findings warnings;  // a JPEG that breaks the dialog's hints
};

LogoCheck CheckLogo(const unsigned char* data, std::size_t size);

}  // namespace inspect
