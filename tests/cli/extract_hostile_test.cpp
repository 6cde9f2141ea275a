// extract into a folder used before, and into a folder whose name starts with "-".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/unique_name.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/image_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(folder))) {
    names.push_back(fs::relative(entry.path(), fs::u8path(folder)).generic_u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// With --force, what an earlier image left under the names extract writes goes when the new
// image has no such part; everything else in the folder stays.
TEST(ExtractForce, LeavesOneImagesPartsAndNothingOfTheOperators) {
  testing_support::TempFolder scratch;
  WorkflowChoice full;
  full.logo = JpegPicture(1280, 720);
  full.idleChannel = BmpPicture(130, 100);
  WorkflowChoice bare;  // no logo, no idle-channel picture
  bare.fileName = "bare.bin";
  testing_support::WriteBytes(scratch / "full.bin", WorkflowImage(scratch / "a", full));
  testing_support::WriteBytes(scratch / "bare.bin", WorkflowImage(scratch / "b", bare));
  const std::string out = scratch / "out";

  const CliRun first = RunCli({"extract", scratch / "full.bin", "-o", out, "--unpack"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  testing_support::WriteText(out + "/notes.txt", "mine");
  testing_support::WriteText(out + "/cust/mine.xml", "mine");
  fs::create_directories(fs::u8path(out + "/rootfs.bin"));  // a folder under a section's name

  const CliRun second = RunCli({"extract", scratch / "bare.bin", "-o", out, "--unpack", "--force"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"cust", "cust.7z", "cust/currentconfig.xml",
                                                 "cust/mine.xml", "cust/specific.xml",
                                                 "header.json", "image.json", "notes.txt", "rootfs.bin"}));
  EXPECT_NE(second.err.find("logo.jpg: removed"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("idle_channel.bmp: removed"), std::string::npos) << second.err;
  EXPECT_EQ(testing_support::ReadBytes(out + "/notes.txt"), testing_support::Bytes({'m', 'i', 'n', 'e'}));

  // Without --force nothing is replaced or removed.
  const CliRun third = RunCli({"extract", scratch / "full.bin", "-o", out, "--unpack"});
  EXPECT_EQ(third.exitCode, 1) << third.err;
  EXPECT_EQ(Tree(out).size(), 9u);
}

// 7-Zip is told where its switches end: a folder named like a switch is a folder.
TEST(ExtractUnpack, IntoAFolderWhoseNameStartsWithADash) {
  testing_support::TempFolder scratch;
  Bytes logo;
  testing_support::WriteBytes(scratch / "image.bin", WorkflowImage(scratch / "w", logo));
  // Relative, so that it starts with "-": in the folder the tests run in, removed afterwards.
  const std::string folder = "-tarnwick-x" + platform::UniqueSuffix();
  const CliRun run = RunCli({"extract", scratch / "image.bin", "--output=" + folder, "--unpack"});
  const std::vector<std::string> tree = fs::exists(fs::u8path(folder)) ? Tree(folder) : std::vector<std::string>();
  fs::remove_all(fs::u8path(folder));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tree, (std::vector<std::string>{"cust", "cust.7z", "cust/currentconfig.xml",
                                            "cust/specific.xml", "header.json", "image.json", "logo.jpg"}));
}

}  // namespace
}  // namespace cli_test
