// One boot logo, four ways to look at it: `pictures` and `make` (preflight's check of a file),
// `verify` (inspect's logo check) and `report` (the page's logo part). They must agree on what
// the logo is and on what is wrong with it, whoever decides how much it matters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image_report/page_pictures.h"
#include "inspect/logo_checks.h"
#include "preflight/picture_rules.h"
#include "tests/preflight/picture_builder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using preflight::Severity;
using preflight_test::Bytes;
using preflight_test::JpegOfBytes;
using preflight_test::JpegShape;
using preflight_test::JpegSized;
using Ids = std::vector<std::string>;

Bytes Logo(JpegShape shape = {}) { return preflight_test::MakeJpeg(shape); }

Bytes Appended(Bytes bytes, std::size_t count) {
  bytes.insert(bytes.end(), count, 0x00);
  return bytes;
}

struct Case {
  const char* name;
  Bytes bytes;
  // What preflight finds, most severe first; none: a clean logo.
  std::vector<Severity> severities;
  Ids verifyFailures;
  Ids verifyWarnings;
  std::size_t reportFindings;
  std::size_t reportNotes;
  // Text that every one of them must show, when the case is about one.
  const char* shown;
};

std::vector<std::string> Details(const inspect::Findings& findings) {
  std::vector<std::string> out;
  for (const inspect::Finding& finding : findings) out.push_back(finding.detail);
  return out;
}

Ids Checks(const inspect::Findings& findings) {
  Ids out;
  for (const inspect::Finding& finding : findings) out.push_back(finding.check);
  return out;
}

bool AnyHas(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

TEST(BootLogoAgreement, PicturesMakeVerifyAndReportSayTheSame) {
  const Bytes whole = Logo();
  const Case cases[] = {
      {"a clean logo", whole, {}, {}, {}, 0, 0, nullptr},
      // Decoders stop at the end-of-image marker: the picture is the same, and each says how
      // much follows it.
      {"16 bytes after the end marker", Appended(whole, 16), {Severity::Note}, {},
       {"logo-trailing-bytes"}, 0, 1, "16 bytes after the end-of-image marker"},
      {"1,000 bytes after the end marker", Appended(whole, 1000), {Severity::Note}, {},
       {"logo-trailing-bytes"}, 0, 1, "1,000 bytes after the end-of-image marker"},
      {"the wrong size", Logo(JpegSized(320, 200)), {Severity::Warning}, {}, {"logo-dimensions"},
       1, 0, "320\xC3\x97" "200"},
      {"one byte under the limit", Logo(JpegOfBytes(131071)), {}, {}, {}, 0, 0, nullptr},
      // The dialog refuses it; verify only warns, since the picture itself is sound.
      {"at the byte limit", Logo(JpegOfBytes(131072)), {Severity::Error}, {}, {"logo-file-size"}, 1,
       0, "131,072 bytes"},
      {"without its end marker", Bytes(whole.begin(), whole.end() - 2), {Severity::Error},
       {"logo-format"}, {}, 1, 0, "truncated"},
      {"a bitmap", preflight_test::MakeBmp({}), {Severity::Error}, {"logo-format"}, {}, 1, 0,
       "a BMP picture"},
  };
  testing_support::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pictures and make: the file, as both read it.
    const std::string path = folder / "logo.jpg";
    testing_support::WriteBytes(path, testing_support::Bytes(c.bytes.begin(), c.bytes.end()));
    const preflight::PictureReport checked =
        preflight::CheckPictureFile(preflight::PictureRole::BootLogo, path);
    std::vector<Severity> severities;
    std::vector<std::string> messages;
    for (const preflight::Finding& finding : checked.findings) {
      severities.push_back(finding.severity);
      messages.push_back(preflight::DescribeFinding("logo.jpg", finding));
    }
    std::sort(severities.rbegin(), severities.rend());
    EXPECT_EQ(severities, c.severities);
    // A note never stops pictures or make, not even a strict run.
    EXPECT_EQ(checked.HasAtLeast(Severity::Warning),
              !c.severities.empty() && c.severities.front() >= Severity::Warning);

    // verify: the section's bytes.
    const inspect::LogoCheck logo = inspect::CheckLogo(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(Checks(logo.failures), c.verifyFailures);
    EXPECT_EQ(Checks(logo.warnings), c.verifyWarnings);
    EXPECT_EQ(logo.picture.byteSize, c.bytes.size());

    // report: the page's part.
    const report::BootLogo part = image_report::BootLogoPart(c.bytes);
    EXPECT_EQ(part.findings.size(), c.reportFindings);
    EXPECT_EQ(part.notes.size(), c.reportNotes);

    if (c.shown != nullptr) {
      EXPECT_TRUE(AnyHas(messages, c.shown)) << "pictures and make";
      std::vector<std::string> verifyDetails = Details(logo.failures);
      const std::vector<std::string> warnings = Details(logo.warnings);
      verifyDetails.insert(verifyDetails.end(), warnings.begin(), warnings.end());
      EXPECT_TRUE(AnyHas(verifyDetails, c.shown)) << "verify";
      std::vector<std::string> page = part.findings;
      page.insert(page.end(), part.notes.begin(), part.notes.end());
      EXPECT_TRUE(AnyHas(page, c.shown)) << "report";
    }
  }
}

}  // namespace
