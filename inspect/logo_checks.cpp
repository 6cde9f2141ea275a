#include "inspect/logo_checks.h"

#include <string>

namespace inspect {

LogoCheck CheckLogo(const unsigned char* data, std::size_t size) {
  LogoCheck check;
  check.picture = ReadPictureInfo(data, size);
  check.size = size;
  const PictureInfo& picture = check.picture;
  if (picture.format != PictureFormat::Jpeg) {
    check.failures.push_back(
        {"logo-format", picture.format == PictureFormat::Unknown
                            ? std::string("logo is not a JPEG: no start-of-image marker")
                            : std::string("logo is a ") + FormatName(picture.format) +
                                  " picture, not a JPEG"});
    return check;
  }
  if (!picture.problem.empty()) {
    check.failures.push_back({"logo-format", "logo is not a whole JPEG: " + picture.problem});
  }
  if (picture.frameHeader) {
    if (picture.width != kLogoWidth || picture.height != kLogoHeight) {
      check.warnings.push_back({"logo-dimensions", "logo is " + std::to_string(picture.width) +
                                                       "x" + std::to_string(picture.height) +
                                                       ", the dialog asks for 1280x720"});
    }
    if (picture.bitsPerPixel != kLogoBits) {
      check.warnings.push_back({"logo-depth", "logo has " + std::to_string(picture.bitsPerPixel) +
                                                  " bits per pixel, the dialog asks for 24"});
    }
  }
  if (picture.bytesAfterEnd != 0) {
    check.warnings.push_back({"logo-trailing-bytes",
                              "logo has " + std::to_string(picture.bytesAfterEnd) +
                                  " bytes after its end-of-image marker, which decoders ignore"});
  }
  if (size >= kLogoSizeLimit) {
    check.warnings.push_back({"logo-file-size", "logo is " + std::to_string(size) +
                                                    " bytes, the dialog asks for under 128 KB"});
  }
  return check;
}

}  // namespace inspect
