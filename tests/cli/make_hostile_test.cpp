// tarnwick-cli make and make --batch given outputs that must not be written: what stands at
// the output is not a file, is one of the inputs, or is another variant's file under another
// spelling; and failures of the system, which must be told with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/sha256.h"
#include "platform/text_rules.h"
#include "tests/cli/cli_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using cli_test::RunCli;
using testing_support::Bytes;
using testing_support::TempFolder;

std::string Sample(const std::string& name) {
  const std::string self = platform::ProgramPath();
  const char separator = platform::NativeRules().separator;
  std::string path = self.substr(0, self.find_last_of(separator) + 1) + "preflight-pictures" +
                     separator + name;
  for (char& c : path) {
    if (c == '/') c = separator;
  }
  return path;
}

std::string Separator() { return std::string(1, platform::NativeRules().separator); }

// The pictures of the defaults, copied into `folder`.
void CopySamples(const std::string& folder) {
  for (const char* name : {"logo.jpg", "idle_channel.bmp", "singleipc.bmp", "versionlogo.bmp"}) {
    testing_support::WriteBytes(folder + Separator() + name,
                                testing_support::ReadBytes(Sample(std::string("defaults/") + name)));
  }
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(folder))) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct OutputCase {
  const char* label;
  const char* output;  // in the test's folder; "FOLDER" a folder there, "IDLE" etc. the picture
  const char* says;
};

// Each refused output: exit 1, the reason, the inputs and whatever stood at the output as they
// were, and no image or temporary file beside them.
TEST(MakeOutputRefused, WhatIsNotAFileAndWhatIsAnInputStayAsTheyWere) {
  const OutputCase cases[] = {
      {"AFolder", "FOLDER", "is not a regular file"},
      {"TheIdleChannelPicture", "idle_channel.bmp", "idle-channel picture"},
      {"TheChannelNotAddedPictureSpeltWithADotStep", ".|singleipc.bmp", "channel-not-added picture"},
      {"TheVersionPictureFromItsFolder", "sub|..|versionlogo.bmp", "version-information picture"},
      {"TheBootLogo", "logo.jpg", "logo"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    TempFolder temp;
    const testing_support::TempEnvironment environment(temp.Path());
    CopySamples(folder.Path());
    fs::create_directories(fs::u8path(folder / "sub"));
    fs::create_directories(fs::u8path(folder / "FOLDER"));
    std::string output = folder / c.output;
    for (char& ch : output) {
      if (ch == '|') ch = platform::NativeRules().separator;
    }
    const std::vector<std::string> before = Entries(folder.Path());
    std::vector<Bytes> pictures;
    for (const char* name : {"logo.jpg", "idle_channel.bmp", "singleipc.bmp", "versionlogo.bmp"}) {
      pictures.push_back(testing_support::ReadBytes(folder / name));
    }
    const cli_test::CliRun run = RunCli(
        {"make", "-o", output, "--model", "NVR-1", "--boot-logo", folder / "logo.jpg",
         "--idle-channel", folder / "idle_channel.bmp", "--single-ipc", folder / "singleipc.bmp",
         "--version-logo", folder / "versionlogo.bmp"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("made"), std::string::npos) << run.out;
    EXPECT_EQ(Entries(folder.Path()), before);
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder / "FOLDER")));
    EXPECT_TRUE(fs::is_empty(fs::u8path(folder / "FOLDER")));
    std::size_t i = 0;
    for (const char* name : {"logo.jpg", "idle_channel.bmp", "singleipc.bmp", "versionlogo.bmp"}) {
      EXPECT_EQ(testing_support::ReadBytes(folder / name), pictures[i++]) << name;
    }
  }
}

// NUL, COM1 and their kin are devices in every folder on Windows, and answer as existing.
TEST(MakeOutputRefused, ADeviceName_Windows) {
  if (!cli_test::IsWindowsBuild()) GTEST_SKIP() << "device names are Windows's";
  TempFolder folder;
  for (const char* name : {"NUL", "nul.bin", "COM1"}) {
    SCOPED_TRACE(name);
    const cli_test::CliRun run = RunCli({"make", "-o", folder / name, "--model", "NVR-1"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Entries(folder.Path()).empty());
  }
}

// A batch's output names as the file system of each build takes them.
struct BatchNames {
  const char* label;
  std::vector<const char*> outputs;  // JSON string bodies
  int posixExit;                     // 2: the manifest is refused, nothing made
  int windowsExit;
  const char* says;  // in the refusal
  std::size_t posixFiles;  // images in the output folder afterwards
  std::size_t windowsFiles;
};

TEST(MakeBatchOutputNames, AreCheckedAsTheFileSystemTakesThem) {
  const BatchNames cases[] = {
      {"DifferOnlyAfterANul", {"a.bin", "a.bin\\u0000x"}, 2, 2, "NUL", 0, 0},
      {"ANulAlone", {"a\\u0000.bin"}, 2, 2, "NUL", 0, 0},
      {"DifferInCase", {"A.bin", "a.bin"}, 0, 2, "is one file with \"A.bin\"", 2, 0},
      {"ATrailingDot", {"a.bin", "a.bin."}, 0, 2, "ends in a dot or a space", 2, 0},
      {"ATrailingSpace", {"a.bin "}, 0, 2, "ends in a dot or a space", 1, 0},
      {"ADeviceName", {"nul.bin"}, 0, 2, "device name", 1, 0},
      {"AWildcard", {"a?.bin"}, 0, 2, "refuses", 1, 0},
      {"TheSameNameTwice", {"a.bin", "a.bin"}, 2, 2, "is used twice (variant 1)", 0, 0},
  };
  for (const BatchNames& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    TempFolder temp;
    const testing_support::TempEnvironment environment(temp.Path());
    std::string manifest = R"({"variants": [)";
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      manifest += std::string(i == 0 ? "" : ",") + R"({"output": ")" + c.outputs[i] +
                  R"(", "model": "NVR-)" + std::to_string(i) + "\"}";
    }
    testing_support::WriteText(folder / "manifest.json", manifest + "]}");
    const cli_test::CliRun run =
        RunCli({"make", "--batch", folder / "manifest.json", "-d", folder / "out", "--json"});
    const bool windows = cli_test::IsWindowsBuild();
    const int exitCode = windows ? c.windowsExit : c.posixExit;
    EXPECT_EQ(run.exitCode, exitCode) << run.out << run.err;
    if (exitCode == 2) {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
    const std::size_t files = windows ? c.windowsFiles : c.posixFiles;
    const std::vector<std::string> made =
        fs::exists(fs::u8path(folder / "out")) ? Entries(folder / "out") : std::vector<std::string>();
    EXPECT_EQ(made.size(), files) << testing::PrintToString(made);
    if (exitCode == 0 && c.outputs.size() > 1) {
      const nlohmann::json summary = run.Json();
      ASSERT_EQ(summary["variants"].size(), c.outputs.size());
      // Every image reported made is there, each with a digest of its own.
      EXPECT_NE(summary["variants"][0]["sha256"], summary["variants"].back()["sha256"]);
    }
  }
}

// A name the system's code page cannot hold comes back as a look-alike ("best fit") on
// Windows: it could land on another variant's file, so it is refused; Linux keeps it.
TEST(MakeBatchOutputNames, ACharacterTheCodePageCannotHold) {
  std::string unheld;
  for (const char* utf8 : {"\xC4\x81", "\xEF\xBD\x81", "\xC3\x9F", "\xE0\xB8\x81"}) {
    if (platform::ToUtf8(platform::FromUtf8(utf8)) != utf8) {
      unheld = utf8;
      break;
    }
  }
  TempFolder folder;
  testing_support::WriteText(folder / "manifest.json", R"({"variants": [{"output": "a)" + unheld +
                                                           R"(.bin", "model": "NVR-1"}]})");
  const cli_test::CliRun run =
      RunCli({"make", "--batch", folder / "manifest.json", "-d", folder / "out"});
  if (unheld.empty()) {
    EXPECT_EQ(run.exitCode, 0) << run.err;  // this system's code page holds every candidate
    return;
  }
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("code page"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(fs::u8path(folder / "out")) && !fs::is_empty(fs::u8path(folder / "out")));
}

// Letters beyond ASCII are compared by the file system itself: on Windows an output that, on
// disk, is the file another variant was just given fails instead of replacing it.
TEST(MakeBatchOutputNames, CaseBeyondAsciiIsComparedOnDisk) {
  std::string upper;
  std::string lower;
  const std::pair<const char*, const char*> pairs[] = {
      {"\xC3\x84", "\xC3\xA4"}, {"\xCE\x94", "\xCE\xB4"}, {"\xD0\x96", "\xD0\xB6"}};
  for (const auto& pair : pairs) {
    if (platform::ToUtf8(platform::FromUtf8(pair.first)) == pair.first &&
        platform::ToUtf8(platform::FromUtf8(pair.second)) == pair.second) {
      upper = pair.first;
      lower = pair.second;
      break;
    }
  }
  ASSERT_FALSE(upper.empty()) << "no letter pair this code page holds";
  TempFolder folder;
  TempFolder temp;
  const testing_support::TempEnvironment environment(temp.Path());
  testing_support::WriteText(folder / "manifest.json",
                             R"({"variants": [{"output": ")" + upper + R"(.bin", "model": "NVR-1"},
                                              {"output": ")" + lower + R"(.bin", "model": "NVR-2"}]})");
  const cli_test::CliRun run =
      RunCli({"make", "--batch", folder / "manifest.json", "-d", folder / "out", "--json"});
  const nlohmann::json summary = run.Json();
  ASSERT_EQ(summary["variants"].size(), 2u) << run.out << run.err;
  if (!cli_test::IsWindowsBuild()) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(folder / "out").size(), 2u);
    return;
  }
  // The variants are made at once, so either may take the name first; the other must fail.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const bool firstMade = summary["variants"][0]["ok"] == true;
  const nlohmann::json& made = summary["variants"][firstMade ? 0 : 1];
  const nlohmann::json& refused = summary["variants"][firstMade ? 1 : 0];
  EXPECT_EQ(made["ok"], true);
  EXPECT_EQ(refused["ok"], false);
  ASSERT_TRUE(refused["error"].is_string()) << refused;
  EXPECT_NE(refused["error"].get<std::string>().find("another variant's image"), std::string::npos);
  const std::vector<std::string> files = Entries(folder / "out");
  ASSERT_EQ(files.size(), 1u);
  // The one file is the image reported as made.
  platform::Sha256Digest digest{};
  ASSERT_TRUE(platform::Sha256OfFile(folder / "out" + Separator() + platform::FromUtf8(files[0]), digest));
  EXPECT_EQ(made["sha256"], platform::ToHex(digest));
}

// The manifest is no output either.
TEST(MakeBatchOutputNames, TheManifestIsNoOutput) {
  TempFolder folder;
  testing_support::WriteText(folder / "m.json", R"({"variants": [{"output": "m.json"}]})");
  const Bytes manifest = testing_support::ReadBytes(folder / "m.json");
  const cli_test::CliRun run = RunCli({"make", "--batch", folder / "m.json", "-d", folder.Path()});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("the manifest is the output of m"), std::string::npos) << run.err;
  EXPECT_EQ(testing_support::ReadBytes(folder / "m.json"), manifest);
}

struct SystemFailure {
  const char* label;
  const char* output;  // in the test's folder
  const char* says;
};

// A folder that is missing: which step failed and the system's reason, not only the dialog's
// box text, and nothing left behind.
TEST(MakeFailsWithItsReason, AMissingOutputFolder) {
  TempFolder folder;
  TempFolder temp;
  const testing_support::TempEnvironment environment(temp.Path());
  CopySamples(folder.Path());
  const cli_test::CliRun run =
      RunCli({"make", "-o", folder / "missing" + Separator() + "firmware.bin", "--model", "NVR-1",
              "--idle-channel", folder / "idle_channel.bmp"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("writing the image: cannot create "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  EXPECT_EQ(Entries(folder.Path()).size(), 4u);
}

}  // namespace

namespace {

// Sets an environment variable for the children started while the object lives; an empty
// value counts as none.
class EnvironmentValue {
 public:
  EnvironmentValue(const std::string& name, const std::string& value) : name_(name) {
    Put(name + "=" + value);
  }
  ~EnvironmentValue() { Put(name_ + "="); }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  static void Put(const std::string& assignment) {
    // putenv may keep the very text it is given.
    static std::vector<std::unique_ptr<std::string>> kept;
    kept.push_back(std::make_unique<std::string>(assignment));
    putenv(kept.back()->data());
  }
  std::string name_;
};

TEST(MakeReproducibleMoment, OutOfRangeIsRefusedWithAClearError) {
  const struct {
    const char* value;
    int exitCode;
    const char* says;
  } cases[] = {
      {"1700000000", 0, ""},
      {"99999999999999999999999", 2, "later than the archive can record"},
      {"18446744073709551617", 2, "later than the archive can record"},
      {"910692730086", 2, "later than the archive can record"},
      {"-1", 2, "not a whole number of seconds"},
      {"+5", 2, "not a whole number of seconds"},
      {" 5", 2, "not a whole number of seconds"},
      {"1e9", 2, "not a whole number of seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TempFolder folder;
    const EnvironmentValue moment("SOURCE_DATE_EPOCH", c.value);
    const cli_test::CliRun run = RunCli({"make", "-o", folder / "firmware.bin", "--model", "NVR-1"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::FileExists(folder / "firmware.bin"), c.exitCode == 0);
  }
}

// Moments the archive records but the temporary folder's file system may not (ext4 ends in
// 2446 and clamps later times without a word): two moments never give one image.
TEST(MakeReproducibleMoment, TwoMomentsNeverGiveOneImage) {
  std::vector<std::string> digests;
  for (const char* value : {"17000000000", "17000000002"}) {
    SCOPED_TRACE(value);
    TempFolder folder;
    const EnvironmentValue moment("SOURCE_DATE_EPOCH", value);
    const cli_test::CliRun run =
        RunCli({"make", "-o", folder / "firmware.bin", "--model", "NVR-1", "--json"});
    if (run.exitCode == 0) {
      digests.push_back(run.Json()["sha256"].get<std::string>());
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(std::string("staging the package: cannot give the package's files the moment ") +
                           value),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(testing_support::FileExists(folder / "firmware.bin"));
  }
  if (digests.size() == 2) {
    EXPECT_NE(digests[0], digests[1]);
  }
}

// The dialog leaves every other choice out of a clear-all image; make does the same, and
// says so.
TEST(MakeClearAll, SaysWhatItLeavesOut) {
  TempFolder folder;
  CopySamples(folder.Path());
  const cli_test::CliRun run =
      RunCli({"make", "-o", folder / "firmware.bin", "--clear-all", "--model", "NVR-1",
              "--idle-channel", folder / "idle_channel.bmp", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("warning: --clear-all leaves --model NVR-1 out"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--clear-all leaves --idle-channel "), std::string::npos) << run.err;
  const nlohmann::json summary = run.Json();
  EXPECT_EQ(summary["flags"], 0x08);
  EXPECT_EQ(summary["warnings"].size(), 2u);
}

// A device read as an image, a picture or a manifest is "not a regular file", never the
// system's "Invalid argument".
TEST(ReadingADevice, SaysItIsNotARegularFile) {
  const std::string device = cli_test::IsWindowsBuild() ? "NUL" : "/dev/null";
  TempFolder folder;
  const std::vector<std::vector<std::string>> commands = {
      {"info", device}, {"verify", device},
      {"make", "-o", folder / "firmware.bin", "--idle-channel", device},
      {"make", "--batch", device, "-d", folder / "out"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front() + " " + command[1]);
    const cli_test::CliRun run = RunCli(command);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE((run.out + run.err).find("not a regular file"), std::string::npos) << run.out << run.err;
    EXPECT_EQ((run.out + run.err).find("Invalid argument"), std::string::npos) << run.out << run.err;
  }
}

}  // namespace

namespace {

// pictures, make and verify give one answer for a boot logo with bytes after its end-of-image
// marker, where decoders stop: the same picture, with a word on how many bytes follow it.
TEST(BootLogoEnd, PicturesMakeAndVerifyAgree) {
  const Bytes logo = testing_support::ReadBytes(Sample("defaults/logo.jpg"));
  const struct {
    const char* label;
    Bytes tail;
    std::size_t cut;  // bytes cut from the end of the logo first
    int exitCode;     // of all three
    const char* says;
  } cases[] = {
      {"ZeroPadding", Bytes(1000, 0), 0, 0, "1,000 bytes after the end-of-image marker"},
      {"OtherBytes", Bytes{'t', 'a', 'i', 'l'}, 0, 0, "4 bytes after the end-of-image marker"},
      {"NoEndMarker", Bytes(16, 0), 2, 1, "truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    Bytes bytes(logo.begin(), logo.end() - static_cast<std::ptrdiff_t>(c.cut));
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    testing_support::WriteBytes(folder / "logo.jpg", bytes);

    const cli_test::CliRun pictures = RunCli({"pictures", "--strict", folder / "logo.jpg"});
    EXPECT_EQ(pictures.exitCode, c.exitCode) << pictures.out;
    EXPECT_NE(pictures.out.find(c.says), std::string::npos) << pictures.out;

    const cli_test::CliRun make = RunCli({"make", "-o", folder / "firmware.bin", "--strict",
                                          "--boot-logo", folder / "logo.jpg"});
    EXPECT_EQ(make.exitCode, c.exitCode) << make.err;
    EXPECT_EQ(testing_support::FileExists(folder / "firmware.bin"), c.exitCode == 0);
    if (c.exitCode != 0) continue;
    EXPECT_NE(make.err.find(c.says), std::string::npos) << make.err;
    const cli_test::CliRun verify = RunCli({"verify", folder / "firmware.bin"});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_NE(verify.out.find(c.says), std::string::npos) << verify.out;
  }
}

}  // namespace
