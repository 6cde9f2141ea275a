#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inspect/finding.h"
#include "preflight/picture_info.h"
#include "preflight/picture_rules.h"

namespace inspect {

// The boot logo as verify sees it: what preflight reads of it and finds against the boot
// logo's rule, put into verify's findings. Verify is kinder than the dialog: it fails only a
// logo that is no usable JPEG at all and warns about the rest, the byte limit included, since
// an image already made with such a logo may still start.
struct LogoCheck {
  preflight::PictureInfo picture;
  std::vector<preflight::Finding> found;
  Findings failures;  // not a usable JPEG
  Findings warnings;  // a JPEG that breaks the dialog's hints, or carries bytes after its end

  // Bits per pixel as the dialog counts them (components times precision for a JPEG), or 0
  // when the header giving them was not reached.
  unsigned BitsPerPixel() const;
};

LogoCheck CheckLogo(const unsigned char* data, std::size_t size);

}  // namespace inspect
