// A Browse button opens the system's open dialog in the picture folder beside the program,
// with its own filter, the trimmed name of its edit and its default extension.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "generate/control_ids.h"
#include "platform/encoding.h"
#include "tests/ui/app_session.h"
#include "tests/ui/window_query.h"

namespace ui_driver {
namespace {

namespace ids = generate::ids;

// Control identifiers inside the system's file dialogs.
constexpr int kFileTypeCombo = 0x470;
constexpr int kFileNameBox = 0x47c;

std::string FileNameShown(HWND fileDialog) {
  HWND box = GetDlgItem(fileDialog, kFileNameBox);
  HWND edit = FindDescendant(box, "Edit");
  return WindowText(edit != nullptr ? edit : box);
}

using BrowseTest = TarnwickWindowTest;

TEST_F(BrowseTest, BootLogoPickerStartsInThePictureFolderWithItsFilterAndTrimmedName) {
  Click(Item(ids::kBootLogoCheck));
  SetText(Item(ids::kBootLogoEdit), "  logo\t ");

  // Cancelled: the edit keeps its text, blanks included.
  PostClick(Item(ids::kBootLogoBrowse));
  HWND picker = WaitForOwnedDialog(Dialog());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(picker, kFileTypeCombo)),
            platform::FromUtf8("LOGO文件(*.jpg)"));
  LRESULT filters = 0;
  ASSERT_TRUE(Send(GetDlgItem(picker, kFileTypeCombo), CB_GETCOUNT, 0, 0, &filters));
  EXPECT_EQ(filters, 1);
  EXPECT_EQ(FileNameShown(picker), "logo");
  PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitForNoOwnedDialog(Dialog()));
  EXPECT_EQ(WindowText(Item(ids::kBootLogoEdit)), "  logo\t ");

  // Confirmed: the name without a folder is taken in the picture folder and gets ".jpg".
  PostClick(Item(ids::kBootLogoBrowse));
  picker = WaitForOwnedDialog(Dialog());
  ASSERT_NE(picker, nullptr);
  PostMessageA(picker, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitForNoOwnedDialog(Dialog()));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_EQ(WindowText(Item(ids::kBootLogoEdit)), app_.PictureFolder() + "logo.jpg");
}

struct PicturePicker {
  const char* name;
  int box;
  int edit;
  int browse;
  const char* filterUtf8;
  const char* typedName;
  const char* chosenName;
};

class PicturePickerTest : public TarnwickWindowTest,
                          public ::testing::WithParamInterface<PicturePicker> {};

TEST_P(PicturePickerTest, OffersBitmapsAndPutsTheChosenPathIntoItsEdit) {
  const PicturePicker& picker = GetParam();
  Click(Item(picker.box));
  SetText(Item(picker.edit), picker.typedName);
  PostClick(Item(picker.browse));
  HWND dialog = WaitForOwnedDialog(Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kFileTypeCombo)), platform::FromUtf8(picker.filterUtf8));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitForNoOwnedDialog(Dialog()));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_EQ(WindowText(Item(picker.edit)), app_.PictureFolder() + picker.chosenName);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturePickerTest,
    ::testing::Values(
        PicturePicker{"NoChannel", ids::kSingleIpcCheck, ids::kSingleIpcEdit, ids::kSingleIpcBrowse,
                      "未添加通道图片文件(*.bmp)", "singleipc", "singleipc.bmp"},
        PicturePicker{"IdleChannel", ids::kIdleChannelCheck, ids::kIdleChannelEdit, ids::kIdleChannelBrowse,
                      "空闲通道图片文件(*.bmp)", "idle_channel.bmp", "idle_channel.bmp"},
        PicturePicker{"Version", ids::kVersionLogoCheck, ids::kVersionLogoEdit, ids::kVersionLogoBrowse,
                      "版本信息图片文件(*.bmp)", "versionlogo", "versionlogo.bmp"}),
    [](const ::testing::TestParamInfo<PicturePicker>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace ui_driver
