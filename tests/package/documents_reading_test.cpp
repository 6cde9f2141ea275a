// The model name, clear-all and build stamp as they are read back from the package's documents,
// written by the tool's own document writers where it can make them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "package/config_documents.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using package::ClearAllOf;
using package::ModelNameOf;

std::string ReadText(const std::string& path) {
  const testing_support::Bytes bytes = testing_support::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

struct ModelCase {
  const char* name;
  std::string gbk;  // written as the model by the tool's writer
  std::optional<std::string> utf8;
};

TEST(DocumentReading, ModelNamesWrittenAsGbkComeBackAsUtf8) {
  const ModelCase cases[] = {
      {"ascii", "NVR-1", "NVR-1"},
      {"markup characters", "<script>\"&'", "<script>\"&'"},
      {"chinese", "\xD0\xCD\xBA\xC5-1", "型号-1"},
      {"empty", "", ""},
      // Not GBK: kept as bytes, which the page shows as replacement characters.
      {"not gbk", "A\xFF\xFF", "A\xFF\xFF"},
  };
  testing_support::TempFolder folder;
  for (const ModelCase& c : cases) {
    const std::string path = folder / "specific.xml";
    package::WriteGbkSpecificConfig(1, path, c.gbk);
    EXPECT_EQ(ModelNameOf(ReadText(path)), c.utf8) << c.name;
  }
  package::WriteGbkSpecificConfig(0, folder / "none.xml", "");
  EXPECT_EQ(ModelNameOf(ReadText(folder / "none.xml")), std::nullopt);
}

TEST(DocumentReading, DocumentsThatSayNothingGiveNoModel) {
  const char* const documents[] = {
      "", "<OEM_CONFIG>", "<OEM_CONFIG><SYSTEM/></OEM_CONFIG>",
      "<OTHER><SYSTEM DEVICETYPE=\"X\"/></OTHER>"};
  for (const char* document : documents) EXPECT_EQ(ModelNameOf(document), std::nullopt) << document;
  const std::string withZero("<OEM_CONFIG><SYSTEM DEVICETYPE=\"X\"/></OEM_CONFIG>\0", 50);
  EXPECT_EQ(ModelNameOf(withZero), std::nullopt);
}

TEST(DocumentReading, ClearAllAsTheWriterSetsIt) {
  testing_support::TempFolder folder;
  ASSERT_EQ(package::WriteCurrentConfig(folder / "on.xml", 1), 1);
  ASSERT_EQ(package::WriteCurrentConfig(folder / "off.xml", 0), 1);
  EXPECT_EQ(ClearAllOf(ReadText(folder / "on.xml")), std::optional<bool>(true));
  EXPECT_EQ(ClearAllOf(ReadText(folder / "off.xml")), std::optional<bool>(false));
  EXPECT_EQ(ClearAllOf("<CUR_CONFIG><CLEAR_ALL_CUST DATA=\"0\"/></CUR_CONFIG>"), std::optional<bool>(false));
  EXPECT_EQ(ClearAllOf("<CUR_CONFIG><CLEAR_ALL_CUST"), std::nullopt);
  EXPECT_EQ(ClearAllOf("<OEM_CONFIG/>"), std::nullopt);
}

}  // namespace
