#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace image_testing {

// Kernel, rootfs, uboot, tgz, oem, logo.
using SectionPaths = std::array<std::optional<std::string>, 6>;
constexpr std::size_t kKernel = 0, kRootfs = 1, kUboot = 2, kTgz = 3, kOem = 4, kLogo = 5;

struct WriterRun {
  int result = 0;
  std::string printed;
};

// An input of some kind, named for the test's trace.
struct NamedInput {
  const char* kind;
  std::string path;
};

struct CheckerRun {
  int result = 0;
  std::string printed;
  image::ImageHeader header{};
  std::uint32_t totalSize = 0;
  std::array<std::uint32_t, 6> sizes{};
};

// A temporary folder for inputs and images, standard output captured around every call, and
// the image code's message boxes recorded instead of shown.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string PathOf(const std::string& name) const { return folder_ / name; }
  // Writes `bytes` to a file in the folder and gives its path.
  std::string Make(const std::string& name, const testing_support::Bytes& bytes) const;

  WriterRun RunWriter(const SectionPaths& paths, const std::string& output, std::uint32_t flags,
                      const char* kernelVersion = nullptr, const char* rootfsVersion = nullptr);
  CheckerRun RunChecker(const std::string& path);
  int NextFreeDescriptor() const;
  // Entries that can be opened for reading on either build but are no regular file: a
  // folder and the null device (which reads as empty).
  std::vector<NamedInput> NonRegularInputs() const;

  static std::vector<std::string>& Boxes();

  testing_support::TempFolder folder_;

 private:
  static void RecordBox(const char* text);
};

}  // namespace image_testing
