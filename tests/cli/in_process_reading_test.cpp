// The package is read in-process: the reading agrees with 7-Zip's own on the packages the
// workflow and 7-Zip's other methods make, and verify, extract --unpack and report work where
// no 7-Zip can be found (so none is started), while make, which packs with it, says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "package/in_process_reader.h"
#include "inspect/scratch_folder.h"
#include "tests/support/seven_zip_oracle.h"
#include "package/archiver.h"
#include "package/path_helpers.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/image_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/stored_package.h"
#include "tests/support/temp_folder.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

std::string SevenZip() {
  const char* path = std::getenv("PATH");
  return package::LocateArchiver(package::GetModuleDir(), path == nullptr ? "" : path,
                                 platform::NativeRules());
}

void Pack(const std::string& folder, const std::string& archive,
          const std::vector<std::string>& switches) {
  platform::Command command;
  command.program = SevenZip();
  command.arguments = {"a", "-t7z", "-bd", "-y"};
  command.arguments.insert(command.arguments.end(), switches.begin(), switches.end());
  command.arguments.push_back(archive);
  command.arguments.push_back(folder);
  command.commandLine = "\"" + command.program + "\"";
  for (const std::string& argument : command.arguments) command.commandLine += " \"" + argument + "\"";
  int exitCode = -1;
  ASSERT_EQ(platform::RunProgram(command, {}, 120000, &exitCode), platform::RunOutcome::Finished);
  ASSERT_EQ(exitCode, 0) << command.commandLine;
}

// A package folder with what the reader must get right: documents, a picture, an empty file,
// an empty folder, a nested folder and many small entries.
std::string PackageFolder(const testing_support::TempFolder& scratch) {
  const fs::path cust = fs::path(scratch.Path()) / "cust";
  fs::create_directories(cust / "empty");
  fs::create_directories(cust / "many");
  testing_support::WriteText((cust / "currentconfig.xml").string(), "<CUR_CONFIG a=\"1\" />\r\n");
  testing_support::WriteText((cust / "specific.xml").string(), "<SPECIFIC />\r\n");
  testing_support::WriteBytes((cust / "versionlogo.bmp").string(), BmpPicture(64, 32));
  testing_support::WriteText((cust / "nothing.txt").string(), "");
  for (int i = 0; i < 60; ++i) {
    testing_support::WriteText((cust / "many" / (std::to_string(i) + ".txt")).string(),
                               std::string(static_cast<std::size_t>(i * 7), static_cast<char>('a' + i % 26)));
  }
  return cust.string();
}

// Both readers list the same entries and give the same bytes for each file.
void ExpectSameAsSevenZip(const std::string& archive) {
  testing_support::TempFolder scratch;
  testing_support::SevenZipReader oracle(SevenZip(), scratch.Path());
  package::InProcessReader reader;
  const package::ArchiveListing expected = oracle.List(archive);
  const package::ArchiveListing actual = reader.List(archive);
  ASSERT_EQ(expected.status, package::ArchiveListing::Status::Listed) << expected.error;
  ASSERT_EQ(actual.status, package::ArchiveListing::Status::Listed) << actual.error;
  ASSERT_EQ(actual.entries.size(), expected.entries.size());
  for (std::size_t i = 0; i < expected.entries.size(); ++i) {
    const package::ArchiveEntry& want = expected.entries[i];
    const package::ArchiveEntry& got = actual.entries[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.folder, want.folder);
    EXPECT_EQ(got.link, want.link);
    EXPECT_EQ(got.size, want.size);
    if (want.folder) continue;
    std::string wantBytes;
    std::string gotBytes;
    std::string error;
    ASSERT_TRUE(oracle.ReadEntry(archive, want.path, wantBytes, error)) << error;
    ASSERT_TRUE(reader.ReadEntry(archive, got.path, gotBytes, error)) << error;
    EXPECT_EQ(gotBytes, wantBytes);
  }
  std::string entry;
  std::string error;
  EXPECT_TRUE(reader.TestEntries(archive, entry, error)) << entry << ": " << error;
}

TEST(InProcessReading, AgreesWithSevenZipOnWorkflowPackages) {
  testing_support::TempFolder scratch;
  WorkflowChoice plain;
  WorkflowChoice full;
  full.model = "NVR-9000 型号";
  full.clearAll = true;
  full.logo = JpegPicture(320, 200);
  full.singleIpc = BmpPicture(96, 64);
  full.idleChannel = BmpPicture(120, 90);
  full.versionLogo = BmpPicture(200, 40);
  int n = 0;
  for (const WorkflowChoice* choice : {&plain, &full}) {
    const std::string folder = scratch / ("workflow" + std::to_string(n));
    const Bytes image = WorkflowImage(folder, *choice);
    const std::string archive = scratch / ("package" + std::to_string(n++) + ".7z");
    testing_support::WriteBytes(archive, testing_support::ReadImage(image).archive);
    ExpectSameAsSevenZip(archive);
  }
}

TEST(InProcessReading, AgreesWithSevenZipOnEveryMethodThePackageCanUse) {
  testing_support::TempFolder scratch;
  const std::string folder = PackageFolder(scratch);
  const std::vector<std::vector<std::string>> packings = {
      {"-m0=LZMA2"}, {"-m0=LZMA"}, {"-m0=LZMA", "-mf=BCJ"}, {"-m0=LZMA2", "-mf=BCJ2"},
      {"-m0=Copy"},  {"-ms=off"},  {"-mhc=off"},          {"-mf=Delta:4"},
      {"-mx=9"}};
  int n = 0;
  for (const std::vector<std::string>& switches : packings) {
    SCOPED_TRACE(switches.front() + (switches.size() > 1 ? " " + switches[1] : ""));
    const std::string archive = scratch / ("p" + std::to_string(n++) + ".7z");
    Pack(folder, archive, switches);
    ExpectSameAsSevenZip(archive);
  }
}

TEST(InProcessReading, RefusesWhatSevenZipWouldDecodeWithPpmd) {
  testing_support::TempFolder scratch;
  const std::string archive = scratch / "ppmd.7z";
  Pack(PackageFolder(scratch), archive, {"-m0=PPMd"});
  package::InProcessReader reader;
  const package::ArchiveListing listing = reader.List(archive);
  ASSERT_EQ(listing.status, package::ArchiveListing::Status::Listed) << listing.error;
  std::string bytes;
  std::string error;
  EXPECT_FALSE(reader.ReadEntry(archive, "cust/currentconfig.xml", bytes, error));
  EXPECT_EQ(error, "unsupported coder PPMd");
}

// Sets PATH to `folder` while it lives.
class SearchPath {
 public:
  explicit SearchPath(const std::string& folder) {
    const char* old = std::getenv("PATH");
    saved_ = Put("PATH=" + std::string(old == nullptr ? "" : old), false);
    Put("PATH=" + folder, true);
  }
  ~SearchPath() { putenv(saved_); }
  SearchPath(const SearchPath&) = delete;
  SearchPath& operator=(const SearchPath&) = delete;

 private:
  // putenv may keep the very text it is given, so every assignment outlives its use.
  static char* Put(const std::string& assignment, bool now) {
    static std::deque<std::string> kept;
    kept.push_back(assignment);
    if (now) putenv(kept.back().data());
    return kept.back().data();
  }
  char* saved_ = nullptr;
};

TEST(InProcessReading, VerifyExtractAndReportNeedNoSevenZipButMakeSaysItDoes) {
  testing_support::TempFolder scratch;
  Bytes logo;
  const std::string image = scratch / "firmware.bin";
  testing_support::WriteBytes(image, WorkflowImage(scratch / "workflow", logo));
  // A copy of the program alone in a folder: no 7-Zip beside it, and none on the search path.
  const fs::path lonely = fs::path(scratch.Path()) / "lonely";
  fs::create_directories(lonely / "bin");
  const fs::path program = lonely / fs::path(CliBesideTests()).filename();
  fs::copy_file(CliBesideTests(), program);
  const SearchPath noSevenZip((lonely / "bin").string());

  const CliRun verify = RunCliAt(program.string(), {"verify", image});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  const std::string out = scratch / "out";
  const CliRun extract = RunCliAt(program.string(), {"extract", image, "-o", out, "--unpack"});
  EXPECT_EQ(extract.exitCode, 0) << extract.out << extract.err;
  EXPECT_TRUE(fs::is_regular_file(fs::path(out) / "cust" / "currentconfig.xml"));
  const std::string pages = scratch / "report";
  const CliRun report = RunCliAt(program.string(), {"report", image, "-o", pages});
  EXPECT_EQ(report.exitCode, 0) << report.out << report.err;

  const CliRun make = RunCliAt(program.string(), {"make", "-o", scratch / "made.bin", "--model", "NVR-2"});
  EXPECT_NE(make.exitCode, 0);
  EXPECT_NE(make.err.find("needs 7-Zip"), std::string::npos) << make.err;
  EXPECT_FALSE(fs::exists(scratch / "made.bin"));
}

}  // namespace
}  // namespace cli_test
