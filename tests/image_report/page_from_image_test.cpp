// Where a page's links point: the image's own file name.
#include <gtest/gtest.h>

#include "image_report/page_from_image.h"

namespace {

TEST(PageFromImage, FileNameIsTheLastPartOfAPath) {
  EXPECT_EQ(image_report::FileNameOf("a/b/fw.bin"), "fw.bin");
  EXPECT_EQ(image_report::FileNameOf("fw.bin"), "fw.bin");
  EXPECT_EQ(image_report::FileNameOf("a/"), "");
}

}  // namespace
