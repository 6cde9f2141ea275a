// Feeds arbitrary bytes to the picture reader and to the rules of every picture role.
#include <cstddef>
#include <cstdint>

#include "preflight/picture_info.h"
#include "preflight/picture_rules.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr preflight::PictureRole kRoles[] = {
    preflight::PictureRole::BootLogo, preflight::PictureRole::ChannelNotAdded,
    preflight::PictureRole::IdleChannel, preflight::PictureRole::VersionLogo,
    preflight::PictureRole::Bitmap};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using preflight::PictureFormat;
  using preflight::ReadStatus;
  const preflight::PictureInfo info = preflight::ReadPicture(data, size);
  require(info.byteSize == size);
  require((size == 0) == (info.status == ReadStatus::Empty));
  require(!info.jpeg || info.format == PictureFormat::Jpeg);
  require(!info.bmp || info.format == PictureFormat::Bmp);
  if (info.status == ReadStatus::Complete) {
    // A complete picture has the header that gives its size, and a real width.
    require(info.jpeg.has_value() || info.bmp.has_value());
    require(info.width > 0);
  }
  if (info.status == ReadStatus::Truncated || info.status == ReadStatus::Damaged) {
    require(!info.detail.empty());
  }
  if (info.decoder.accepts && info.status == ReadStatus::Complete) {
    // The maintained decoder and our own reading agree on the size of what they both accept.
    require(info.decoder.width == info.width && info.decoder.height == info.height);
  }

  for (const preflight::PictureRole role : kRoles) {
    const auto findings = preflight::CheckPicture(preflight::RuleFor(role), info);
    bool error = false;
    for (const preflight::Finding& finding : findings) {
      require(!finding.actual.empty() && !finding.expected.empty());
      error = error || finding.severity == preflight::Severity::Error;
    }
    // Whatever is not a complete picture must never pass with warnings at most.
    if (info.status != ReadStatus::Complete) require(error);
  }
  return 0;
}
