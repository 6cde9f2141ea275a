#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/sha256.h"
#include "platform/text_rules.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_environment.h"
#include "tests/support/temp_folder.h"
#include "variants/batch.h"
#include "variants/make_variant.h"

namespace {

using testing_support::TempFolder;
using variants::Reason;
using variants::Step;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  EXPECT_TRUE(platform::ListFolder(folder, entries)) << folder;
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// What runs left in the temporary folder: everything but the folder of the user's own
// ("tarnwick-" and a number) that holds their working folders and outlives them.
std::vector<std::string> LeftIn(const std::string& temp) {
  std::vector<std::string> left;
  for (const std::string& name : Names(temp)) {
    const bool userFolder = name.rfind("tarnwick-", 0) == 0 && name.size() > 9 &&
                            name.find_first_not_of("0123456789", 9) == std::string::npos;
    if (!userFolder) {
      left.push_back(name);
      continue;
    }
    for (const std::string& inner : Names(temp + platform::NativeRules().separator + name)) {
      left.push_back(name + "/" + inner);
    }
  }
  return left;
}

std::string ShaOf(const std::string& path) {
  platform::Sha256Digest digest{};
  EXPECT_TRUE(platform::Sha256OfFile(path, digest)) << path;
  return platform::ToHex(digest);
}

variants::Variant ModelVariant(const std::string& output, const std::string& model) {
  variants::Variant variant;
  variant.name = model;
  variant.output = output;
  variant.model = model;
  return variant;
}

// The working folders of the make and the verification go under the system's temporary
// folder, pointed here at one of the test's own so that what is left there can be seen.
struct Folders {
  TempFolder work;
  TempFolder temp;
  testing_support::TempEnvironment environment{temp.Path()};
};

// "乗" is 81 5C in code page 936 (the Windows build's under test): the second byte has a
// backslash's value. The image still takes that name in the output's folder, and no
// temporary file is left beside it. (Where the cut falls is pinned by the platform's table.)
TEST(MakeVariant, OneVariantIsMadeVerifiedHashedAndGivenItsName) {
  for (const char* name : {"firmware.bin", "\xE4\xB9\x97.bin"}) {
    SCOPED_TRACE(name);
    Folders folders;
    const std::string native = platform::FromUtf8(name);
    // Joined by hand: a path object would take the bytes for another code page.
    const std::string output = folders.work.Path() + platform::NativeRules().separator + native;
    const variants::VariantResult result =
        variants::MakeVariant(ModelVariant(output, "NVR-1"), variants::VariantOptions());
    ASSERT_TRUE(result.ok) << static_cast<int>(result.stop.step) << " " << result.stop.detail;
    EXPECT_EQ(result.stop.step, Step::None);
    EXPECT_EQ(result.stop.reason, Reason::None);
    EXPECT_EQ(result.sha256, ShaOf(output));
    EXPECT_FALSE(result.sections.empty());
    EXPECT_EQ(Names(folders.work.Path()), std::vector<std::string>{native});
    EXPECT_EQ(LeftIn(folders.temp.Path()), std::vector<std::string>());
  }
}

// A step that fails inside the make says which step and why in words of its own: the
// dialog's texts belong to its boxes, and none reaches the command line's reasons.
TEST(MakeVariant, AFailureInsideTheMakeIsToldWithoutTheDialogsTexts) {
  TempFolder work;
  TempFolder temp;
  // Too long a temporary directory to hold every file of a run.
  const testing_support::TempEnvironment environment(temp / std::string(300, 't'));
  const std::string output = work / "firmware.bin";
  const variants::VariantResult result =
      variants::MakeVariant(ModelVariant(output, "NVR-1"), variants::VariantOptions());
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.stop.step, Step::Make);
  EXPECT_NE(result.stop.detail.find("temporary directory"), std::string::npos) << result.stop.detail;
  EXPECT_TRUE(std::all_of(result.stop.detail.begin(), result.stop.detail.end(),
                          [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
      << result.stop.detail;
  EXPECT_EQ(Names(work.Path()), std::vector<std::string>());
}

// Each case stops at one step; none may leave a file of its own, in the output's folder or
// the temporary one, and an older output stays as it was.
TEST(MakeVariant, AStoppedVariantSaysWhereAndWhyAndLeavesNothingBehind) {
  struct Case {
    const char* label;
    Step step;
    Reason reason;
  };
  const Case cases[] = {
      {"no output", Step::Choices, Reason::NoOutput},
      {"empty model", Step::Choices, Reason::EmptyModel},
      {"missing picture", Step::Choices, Reason::NoSuchFile},
      {"output another variant was given", Step::Name, Reason::OutputTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Folders folders;
    const std::string output = folders.work / "firmware.bin";
    testing_support::WriteText(output, "an older image");
    variants::Variant variant = ModelVariant(output, "NVR-2");
    variants::OutputClaims claims;
    variants::VariantOptions options;
    std::string path;
    std::string other;
    if (c.reason == Reason::NoOutput) variant.output.clear();
    if (c.reason == Reason::EmptyModel) variant.model = "";
    if (c.reason == Reason::NoSuchFile) {
      path = folders.work / "nope.bmp";
      variant.idleChannel = path;
    }
    if (c.reason == Reason::OutputTaken) {
      path = output;
      other = output;
      claims.made.push_back(output);
      options.claims = &claims;
    }
    const variants::VariantResult result = variants::MakeVariant(variant, options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.stop.step, c.step);
    EXPECT_EQ(result.stop.reason, c.reason);
    EXPECT_EQ(result.stop.path, path);
    EXPECT_EQ(result.stop.other, other);
    EXPECT_TRUE(result.sha256.empty() || c.step == Step::Name);
    EXPECT_EQ(Names(folders.work.Path()), std::vector<std::string>{"firmware.bin"});
    EXPECT_EQ(LeftIn(folders.temp.Path()), std::vector<std::string>());
    const testing_support::Bytes old = testing_support::ReadBytes(output);
    EXPECT_EQ(std::string(old.begin(), old.end()), "an older image");
  }
}

// Two variants of a batch made at once for one output: whichever comes second finds the name
// taken; the file there is the image of the one reported made.
TEST(MakeAll, TwoVariantsRacingForOneNameGiveItToOneAndTheFileIsThatOne) {
  Folders folders;
  const std::string output = folders.work / "same.bin";
  const std::vector<variants::Variant> batch = {ModelVariant(output, "NVR-A"),
                                                ModelVariant(output, "NVR-B")};
  std::vector<std::size_t> told;
  const std::vector<variants::VariantResult> results = variants::MakeAll(
      batch, variants::VariantOptions(), 2,
      [&](std::size_t index, std::size_t finished, const variants::VariantResult&) {
        told.push_back(index);
        EXPECT_EQ(finished, told.size());
      });
  ASSERT_EQ(results.size(), 2u);
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::size_t>{0, 1}));
  ASSERT_NE(results[0].ok, results[1].ok);
  const variants::VariantResult& made = results[0].ok ? results[0] : results[1];
  const variants::VariantResult& refused = results[0].ok ? results[1] : results[0];
  EXPECT_EQ(refused.stop.step, Step::Name);
  EXPECT_EQ(refused.stop.reason, Reason::OutputTaken);
  EXPECT_EQ(refused.stop.other, output);
  EXPECT_NE(made.sha256, refused.sha256);
  EXPECT_EQ(ShaOf(output), made.sha256);
  EXPECT_EQ(Names(folders.work.Path()), std::vector<std::string>{"same.bin"});
}

}  // namespace
