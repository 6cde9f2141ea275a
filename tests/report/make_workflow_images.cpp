// Makes a good and a damaged image through the dialog's Generate workflow, with the same
// pictures, model and file name as the sample pages, into the folder given, and prints
// "<kind>\t<path>" for each: the browser check reports them with the real tarnwick-cli.
#include <iostream>
#include <string>

#include "tests/cli/image_maker.h"
#include "tests/report/sample_pages.h"
#include "tests/report/sample_pictures.h"
#include "tests/support/file_bytes.h"

namespace {

using report_samples::MakeSamplePicture;
using report_samples::PictureKind;

constexpr std::size_t kZeroTail = 1200;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_workflow_images FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];

  cli_test::WorkflowChoice good;
  // Clear-all leaves the model and the pictures out: the dialog never makes both at once.
  good.model = "NVR-1";
  good.logo = MakeSamplePicture(PictureKind::Jpeg, 1280, 720, 0);
  good.singleIpc = MakeSamplePicture(PictureKind::Bmp, 120, 50, 0);
  good.idleChannel = MakeSamplePicture(PictureKind::Bmp, 130, 100, 1);
  good.versionLogo = MakeSamplePicture(PictureKind::Bmp, 100, 100, 2);
  good.fileName = "firmware_oem-NVR-1.bin";

  // Wrong logo size, one bitmap of another size, one missing, a hostile model, and a header
  // whose zero tail is no longer zero.
  cli_test::WorkflowChoice damaged;
  damaged.model = report_samples::kHostileModel;
  damaged.logo = MakeSamplePicture(PictureKind::Jpeg, 1024, 600, 0);
  damaged.idleChannel = MakeSamplePicture(PictureKind::Bmp, 64, 64, 1);
  damaged.versionLogo = MakeSamplePicture(PictureKind::Bmp, 100, 100, 3);
  damaged.fileName = "damaged.bin";

  const struct {
    const char* kind;
    const cli_test::WorkflowChoice& choice;
    std::string name;
  } images[] = {{"good", good, good.fileName},
                {"damaged", damaged, report_samples::kHostileFileName}};
  for (const auto& image : images) {
    testing_support::Bytes bytes = cli_test::WorkflowImage(folder + "/" + image.kind, image.choice);
    if (bytes.size() <= kZeroTail) {
      std::cerr << "the workflow made no " << image.kind << " image\n";
      return 1;
    }
    if (image.kind == std::string("damaged")) bytes[kZeroTail] ^= 0x5A;
    const std::string path = folder + "/" + image.name;
    testing_support::WriteBytes(path, bytes);
    std::cout << image.kind << '\t' << path << '\n';
  }
  return 0;
}
