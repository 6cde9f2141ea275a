// A Browse button opens the system's open dialog in the picture folder beside the program,
// with its own filter, the trimmed name of its edit and its default extension.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "generate/control_ids.h"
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
            "LOGO文件(*.jpg)");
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

// The form's paths are read in the system code page: a picked name it cannot hold is refused
// and the edit keeps its path.
TEST_F(BrowseTest, PickedNameTheSystemCodePageCannotHoldIsRefused) {
  Click(Item(ids::kIdleChannelCheck));
  const std::string before = WindowText(Item(ids::kIdleChannelEdit));
  PostClick(Item(ids::kIdleChannelBrowse));
  HWND picker = WaitForOwnedDialog(Dialog());
  ASSERT_NE(picker, nullptr);
  HWND box = GetDlgItem(picker, kFileNameBox);
  HWND edit = FindDescendant(box, "Edit");
  SetText(edit != nullptr ? edit : box, app_.PictureFolder() + "\xE0\xB8\x81.bmp");
  PostMessageW(picker, WM_COMMAND, IDOK, 0);

  ASSERT_TRUE(WaitUntil([&] { return IsWindow(picker) == FALSE; }));
  HWND refusal = WaitForOwnedDialog(Dialog());
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(WindowText(refusal), "ERROR");
  EXPECT_EQ(WindowText(GetDlgItem(refusal, 0xFFFF)),
            "所选文件的路径中有本系统无法表示的字符，请选择其他文件。");
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitForNoOwnedDialog(Dialog()));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_EQ(WindowText(Item(ids::kIdleChannelEdit)), before);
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
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kFileTypeCombo)), picker.filterUtf8);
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
