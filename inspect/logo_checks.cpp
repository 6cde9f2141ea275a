#include "inspect/logo_checks.h"

#include <utility>

namespace inspect {
namespace {

// Verify's stable finding names, which scripts test for.
const char* CheckId(preflight::Check check) {
  switch (check) {
    case preflight::Check::Dimensions: return "logo-dimensions";
    case preflight::Check::Precision:
    case preflight::Check::Components: return "logo-depth";
    case preflight::Check::FileSize: return "logo-file-size";
    case preflight::Check::Coding: return "logo-coding";
    case preflight::Check::Structure: return "logo-format";
    case preflight::Check::Readable:
    case preflight::Check::Format:
    case preflight::Check::Decodable:
    case preflight::Check::BitDepth:
    case preflight::Check::Compression: break;
  }
  return "logo-format";
}

}  // namespace

unsigned LogoCheck::BitsPerPixel() const {
  if (picture.jpeg) return static_cast<unsigned>(picture.jpeg->components * picture.jpeg->precision);
  if (picture.bmp) return static_cast<unsigned>(picture.bmp->bitsPerPixel);
  return 0;
}

LogoCheck CheckLogo(const unsigned char* data, std::size_t size) {
  LogoCheck check;
  check.picture = preflight::ReadPicture(data, size);
  check.found = preflight::CheckPicture(preflight::RuleFor(preflight::PictureRole::BootLogo),
                                        check.picture);
  for (const preflight::Finding& finding : check.found) {
    // The only note a boot logo can have is bytes after its end-of-image marker.
    const bool bytesAfterEnd = finding.severity == preflight::Severity::Note &&
                               finding.check == preflight::Check::Structure;
    Finding out{bytesAfterEnd ? "logo-trailing-bytes" : CheckId(finding.check),
                preflight::DescribeFinding("logo", finding)};
    // Over the byte limit is the dialog's refusal, not a broken picture.
    const bool fails = finding.severity == preflight::Severity::Error &&
                       finding.check != preflight::Check::FileSize;
    (fails ? check.failures : check.warnings).push_back(std::move(out));
  }
  return check;
}

}  // namespace inspect
