// Makes two images through the dialog's Generate workflow that differ as variants often do,
// into the folder given, and prints "<kind>\t<path>" for each of "old" and "new": the browser
// check compares them with the real tarnwick-cli. The new one has another model, a version
// logo with a block of pixels changed, and an idle-channel picture of another size.
#include <iostream>
#include <string>

#include "tests/cli/image_maker.h"
#include "tests/report/sample_pages.h"
#include "tests/report/sample_pictures.h"
#include "tests/support/file_bytes.h"

namespace {

using report_samples::MakeSamplePicture;
using report_samples::PictureKind;

// The changed block of the version logo, from its top-left corner; the browser check
// expects the outline here.
constexpr unsigned kLeft = 20, kTop = 30, kWidth = 12, kHeight = 6;

// Inverts a block of a 24-bit bottom-up BMP.
testing_support::Bytes WithBlockChanged(testing_support::Bytes bmp) {
  const std::uint32_t offset = cli_test::Field(bmp, 10);
  const std::uint32_t width = cli_test::Field(bmp, 18);
  const std::uint32_t height = cli_test::Field(bmp, 22);
  const std::size_t stride = (std::size_t{width} * 3 + 3) / 4 * 4;
  for (unsigned y = kTop; y < kTop + kHeight; ++y) {
    for (unsigned x = kLeft; x < kLeft + kWidth; ++x) {
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t at = offset + (height - 1 - y) * stride + std::size_t{x} * 3 + c;
        bmp[at] = static_cast<unsigned char>(bmp[at] ^ 0xFF);
      }
    }
  }
  return bmp;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_diff_images FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];

  cli_test::WorkflowChoice old;
  old.model = "NVR-1";
  old.logo = MakeSamplePicture(PictureKind::Jpeg, 1280, 720, 0);
  old.singleIpc = MakeSamplePicture(PictureKind::Bmp, 120, 50, 0);
  old.idleChannel = MakeSamplePicture(PictureKind::Bmp, 130, 100, 1);
  old.versionLogo = MakeSamplePicture(PictureKind::Bmp, 100, 100, 2);
  old.fileName = "firmware_oem-NVR-1.bin";

  cli_test::WorkflowChoice next = old;
  next.model = report_samples::kHostileModel;
  next.idleChannel = MakeSamplePicture(PictureKind::Bmp, 64, 64, 1);
  next.versionLogo = WithBlockChanged(old.versionLogo);
  next.fileName = "firmware_oem-NVR-2.bin";

  for (const cli_test::WorkflowChoice* choice : {&old, &next}) {
    const char* kind = choice == &old ? "old" : "new";
    const testing_support::Bytes bytes = cli_test::WorkflowImage(folder + "/" + kind, *choice);
    if (bytes.empty()) {
      std::cerr << "the workflow made no " << kind << " image\n";
      return 1;
    }
    const std::string path = folder + "/" + choice->fileName;
    testing_support::WriteBytes(path, bytes);
    std::cout << kind << '\t' << path << '\n';
  }
  return 0;
}
