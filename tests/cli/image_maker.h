#pragma once

#include <cstdint>
#include <string>

#include "tests/support/file_bytes.h"

namespace cli_test {

using testing_support::Bytes;

// A real baseline JPEG of `width` x `height` with three components, drawn by stb.
Bytes JpegPicture(int width, int height);
// A real 24-bit BMP of `width` x `height`, drawn by stb.
Bytes BmpPicture(int width, int height);

// Packs `folder` (named cust) into the 7z archive `archive` with the tool's own 7-Zip command.
void PackFolder(const std::string& folder, const std::string& archive);

// An image made by the image writer from an archive and, when `logo` is not empty, a logo.
Bytes WriterImage(const std::string& scratch, const Bytes& archive, const Bytes& logo);

// An image made as the dialog makes it, through the Generate workflow: OEM model "NVR-1" and a
// 1280x720 JPEG boot logo. Its logo's bytes go into `logo`.
Bytes WorkflowImage(const std::string& scratch, Bytes& logo);

// What the operator picks in the dialog for a workflow image. The model name is given in
// UTF-8; a bitmap or logo left empty is not chosen.
struct WorkflowChoice {
  std::string model = "NVR-1";
  bool clearAll = false;
  Bytes logo;
  Bytes singleIpc;    // channel-not-added, singleipc.bmp
  Bytes idleChannel;  // idle_channel.bmp
  Bytes versionLogo;  // versionlogo.bmp
  std::string fileName = "firmware.bin";
};

// An image made through the Generate workflow from `choice`, in `scratch`.
Bytes WorkflowImage(const std::string& scratch, const WorkflowChoice& choice);

// Little-endian field access for editing images in tests.
std::uint32_t Field(const Bytes& image, std::size_t offset);
void SetField(Bytes& image, std::size_t offset, std::uint32_t value);
// Makes the header CRC right again after an edit.
void Reseal(Bytes& image);

}  // namespace cli_test
