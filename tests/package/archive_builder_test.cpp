#include "package/archive_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "package/archiver.h"
#include "package/path_helpers.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WriteText;

class FakeClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {2020, 4, 3, 9, 41, 23}; }
  void Pause(unsigned milliseconds) override { pauses.push_back(milliseconds); }
  std::vector<unsigned> pauses;
};

class RecordingOwner : public package::MessageOwner {
 public:
  void ShowMessage(const std::string& text, const std::optional<std::string>& caption) override {
    texts.push_back(text);
    captions.push_back(caption);
  }
  std::vector<std::string> texts;
  std::vector<std::optional<std::string>> captions;
};

const char kSeparator = platform::NativeRules().separator;

std::string Join(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

// Test programs of several builds run side by side and share the temporary directory, so
// each test packs under a base name of its own, taken from its unique test folder.
std::string UniqueName(const TempFolder& folder) {
  return "pkg-" + fs::path(folder.Path()).filename().string();
}

std::string TempArchive(const std::string& name) {
  std::string temp;
  EXPECT_TRUE(platform::TempDirectory(temp));
  return temp + name + ".7z";
}

// A package folder "cust" holding the given files.
std::string MakeCust(const std::string& parent, std::initializer_list<const char*> files) {
  const std::string cust = Join(parent, "cust");
  EXPECT_TRUE(platform::MakeFolder(parent) || platform::PathExists(parent));
  EXPECT_TRUE(platform::MakeFolder(cust));
  for (const char* file : files) WriteText(Join(cust, file), std::string("content of ") + file);
  return cust;
}

// Every entry of the archive, as unpacked by 7-Zip itself into a fresh folder, with "/"
// between the parts of a path.
std::set<std::string> Unpacked(const std::string& archive, const TempFolder& scratch) {
  const std::string archiver = package::LocateArchiver(
      package::GetModuleDir(), std::getenv("PATH") ? std::getenv("PATH") : "", platform::NativeRules());
  const std::string into = scratch / "unpacked";
  platform::Command command;
  command.program = archiver;
  command.arguments = {"x", "-y", "-o" + into, archive};
  command.commandLine = "\"" + archiver + "\" x -y \"-o" + into + "\" \"" + archive + "\"";
  int exitCode = -1;
  EXPECT_EQ(platform::RunHiddenAndWait(command, 120000, &exitCode), platform::RunOutcome::Finished);
  EXPECT_EQ(exitCode, 0) << archive;
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(into)) {
    entries.insert(entry.path().lexically_relative(into).generic_string());
  }
  return entries;
}

TEST(BuildArchive, PacksTheFolderItselfAndCopiesTheArchive) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  const std::string source = MakeCust(folder / "work", {"currentconfig.xml", "logo.jpg"});
  WriteText(Join(Join(source, ".."), "beside.txt"), "not packed");
  const std::string dest = folder / "dest with blank";
  ASSERT_TRUE(platform::MakeFolder(dest));
  WriteText(Join(dest, name + ".7z"), "an older archive, replaced");
  RecordingOwner owner;
  FakeClock clock;

  ASSERT_EQ(package::BuildArchive(owner, source, dest, name, clock), 1);
  EXPECT_TRUE(owner.texts.empty());
  EXPECT_EQ(clock.pauses, (std::vector<unsigned>{500, 1000}));
  EXPECT_FALSE(platform::PathExists(TempArchive(name)));
  TempFolder scratch;
  EXPECT_EQ(Unpacked(Join(dest, name + ".7z"), scratch),
            (std::set<std::string>{"cust", "cust/currentconfig.xml", "cust/logo.jpg"}));
}

TEST(BuildArchive, PassesASourceWithSlashesAndADestinationWithATrailingSeparator) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  MakeCust(folder / "work", {"specific.xml"});
  const std::string source = folder.Path() + "/work/cust";
  RecordingOwner owner;
  FakeClock clock;
  ASSERT_EQ(package::BuildArchive(owner, source, folder.Path() + kSeparator, name, clock), 1);
  TempFolder scratch;
  EXPECT_EQ(Unpacked(Join(folder.Path(), name + ".7z"), scratch),
            (std::set<std::string>{"cust", "cust/specific.xml"}));
}

TEST(BuildArchive, NeverAddsToAStaleArchive) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  RecordingOwner owner;
  FakeClock clock;
  const std::string oldSource = MakeCust(folder / "old", {"stale.bmp"});
  ASSERT_EQ(package::BuildArchive(owner, oldSource, folder.Path(), name, clock), 1);
  // Left in the temporary directory by an earlier run that never finished.
  ASSERT_TRUE(platform::CopyFileOver(Join(folder.Path(), name + ".7z"), TempArchive(name)));

  const std::string source = MakeCust(folder / "new", {"fresh.bmp"});
  const std::string dest = folder / "out";
  ASSERT_TRUE(platform::MakeFolder(dest));
  ASSERT_EQ(package::BuildArchive(owner, source, dest, name, clock), 1);
  TempFolder scratch;
  EXPECT_EQ(Unpacked(Join(dest, name + ".7z"), scratch),
            (std::set<std::string>{"cust", "cust/fresh.bmp"}));
  EXPECT_TRUE(owner.texts.empty());
}

void ExpectFailureBox(const RecordingOwner& owner) {
  ASSERT_EQ(owner.texts.size(), 1u);
  EXPECT_EQ(owner.texts[0], "生成WEB 7z文件失败。");
  EXPECT_EQ(owner.captions[0], std::nullopt);  // the application's name
}

TEST(BuildArchive, FailsWhenALeftoverArchiveCannotBeRemoved) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  // A folder under the archive's name resists deletion as a file on every system.
  const std::string leftover = TempArchive(name);
  ASSERT_TRUE(platform::MakeFolder(leftover));
  testing_support::WriteText(Join(leftover, "old.bmp"), "old");
  const std::string source = MakeCust(folder / "work", {"currentconfig.xml"});
  const std::string dest = folder / "dest";
  ASSERT_TRUE(platform::MakeFolder(dest));
  RecordingOwner owner;
  FakeClock clock;
  const int built = package::BuildArchive(owner, source, dest, name, clock);
  platform::RemoveFile(Join(leftover, "old.bmp"));
  platform::RemoveFolder(leftover);
  EXPECT_EQ(built, 0);
  ExpectFailureBox(owner);
  EXPECT_FALSE(platform::PathExists(Join(dest, name + ".7z")));
}

TEST(BuildArchive, ShowsTheFailureWithoutAnArchiver) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  const std::string source = MakeCust(folder / "work", {"currentconfig.xml"});
  const std::string dest = folder / "dest";
  ASSERT_TRUE(platform::MakeFolder(dest));
  for (const std::string& program : {Join(folder.Path(), "no-such-7z"), std::string()}) {
    RecordingOwner owner;
    FakeClock clock;
    package::ArchiverRun archiver;
    archiver.program = program;
    EXPECT_EQ(package::BuildArchiveWith(archiver, owner, source, dest, name, clock), 0);
    ExpectFailureBox(owner);
    EXPECT_EQ(clock.pauses, (std::vector<unsigned>{500, 1000}));
    EXPECT_FALSE(platform::PathExists(Join(dest, name + ".7z")));
  }
}

TEST(BuildArchive, KillsAHungArchiverAndDropsItsHalfArchive) {
  TempFolder folder;
  const std::string name = UniqueName(folder);
  const std::string source = MakeCust(folder / "work", {"currentconfig.xml"});
  const std::string dest = folder / "dest";
  ASSERT_TRUE(platform::MakeFolder(dest));
  RecordingOwner owner;
  FakeClock clock;
  package::ArchiverRun archiver;
  archiver.program = package::GetModuleDir() + HANGING_ARCHIVER_NAME;
  archiver.timeoutMs = 3000;
  EXPECT_EQ(package::BuildArchiveWith(archiver, owner, source, dest, name, clock), 0);
  ExpectFailureBox(owner);
  EXPECT_FALSE(platform::PathExists(TempArchive(name)));
  EXPECT_FALSE(platform::PathExists(Join(dest, name + ".7z")));
}

struct LocateCase {
  const char* moduleDir;
  const char* windows;
};

TEST(LocateArchiver, TakesTheProgramBesideTheToolOnWindows) {
  const LocateCase cases[] = {
      {"C:\\Tools\\", "C:\\Tools\\7z.exe"},
      {"C:/Tools/", "C:\\Tools\\7z.exe"},
      {"D:\\", "D:\\7z.exe"},
      {"D:\\\x81\x5C\\", "D:\\\x81\x5C\\7z.exe"},
  };
  for (const LocateCase& c : cases) {
    EXPECT_EQ(package::LocateArchiver(c.moduleDir, "/usr/bin", platform::WindowsGbkRules()), c.windows);
  }
}

TEST(LocateArchiver, PrefersTheToolsFolderThenSearchesPathOnPosix) {
  if (kSeparator != '/') GTEST_SKIP() << "POSIX file names";
  TempFolder folder;
  const std::string tool = folder / "tool";
  const std::string first = folder / "first";
  const std::string second = folder / "second";
  for (const std::string& path : {tool, first, second}) ASSERT_TRUE(platform::MakeFolder(path));
  const platform::TextRules posix = platform::PosixUtf8Rules();
  const std::string search = "relative:" + first + "::" + second;

  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), "");
  WriteText(second + "/7z", "");
  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), second + "/7z");
  WriteText(second + "/7zz", "");
  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), second + "/7zz");
  WriteText(first + "/7z", "");
  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), second + "/7zz");
  ASSERT_TRUE(platform::MakeFolder(tool + "/7z"));  // a folder is no program
  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), second + "/7zz");
  ASSERT_TRUE(platform::RemoveFolder(tool + "/7z"));
  WriteText(tool + "/7z", "");
  EXPECT_EQ(package::LocateArchiver(tool + "/", search, posix), tool + "/7z");
}

TEST(ArchiverCommand, QuotesEveryPathOnTheCommandLine) {
  const platform::Command command =
      package::ArchiverCommand("C:\\Tools\\7z.exe", "C:\\Temp\\cust.7z", "C:\\Temp/1/cust");
  EXPECT_EQ(command.program, "C:\\Tools\\7z.exe");
  EXPECT_EQ(command.commandLine, "\"C:\\Tools\\7z.exe\" a -t7z \"C:\\Temp\\cust.7z\" \"C:\\Temp/1/cust\"");
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"a", "-t7z", "C:\\Temp\\cust.7z", "C:\\Temp/1/cust"}));
}

}  // namespace
