// What the operator finds when the program starts.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "generate/control_ids.h"
#include "tests/ui/app_session.h"
#include "tests/ui/window_query.h"

namespace ui_driver {
namespace {

namespace ids = generate::ids;

using StartStateTest = TarnwickWindowTest;

TEST_F(StartStateTest, TitleNamesTheRelease) {
  EXPECT_EQ(WindowText(Dialog()), "Tarnwick 1.0.1_20200403");
}

TEST_F(StartStateTest, PictureEditsNameTheDefaultsInThePictureFolderBesideTheProgram) {
  const std::string pictures = app_.PictureFolder();
  EXPECT_EQ(WindowText(Item(ids::kBootLogoEdit)), pictures + "logo.jpg");
  EXPECT_EQ(WindowText(Item(ids::kIdleChannelEdit)), pictures + "idle_channel.bmp");
  EXPECT_EQ(WindowText(Item(ids::kSingleIpcEdit)), pictures + "singleipc.bmp");
  EXPECT_EQ(WindowText(Item(ids::kVersionLogoEdit)), pictures + "versionlogo.bmp");
  EXPECT_EQ(WindowText(Item(ids::kModelEdit)), "");
}

// Read as UTF-16, as the operator sees them: on a system whose code page is not Chinese a
// label that passed through the narrow interfaces reads as question marks.
TEST_F(StartStateTest, LabelsReadInChinese) {
  const std::pair<int, const char*> labels[] = {
      {ids::kModelCheck, "OEM型号"},
      {ids::kBootLogoCheck, "启动logo"},
      {ids::kSingleIpcCheck, "未添加通道logo"},
      {ids::kIdleChannelCheck, "空闲通道logo"},
      {ids::kVersionLogoCheck, "版本信息logo"},
      {ids::kClearAllCheck, "清除所有定制内容（包括OEM型号/LOGO等）"},
      {ids::kGenerateButton, "生成"},
      {ids::kBootLogoBrowse, "浏览"},
      {ids::kVersionLogoBrowse, "浏览"},
  };
  for (const auto& [id, text] : labels) EXPECT_EQ(WindowText(Item(id)), text) << id;
  std::set<std::string> hints;
  for (HWND child : Children(Dialog())) {
    if (GetDlgCtrlID(child) == -1 || GetDlgCtrlID(child) == 0xFFFF) hints.insert(WindowText(child));
  }
  for (const char* hint : {"(24位jpg, 1280x720，切勿更改尺寸)", "(24位bmp, 默认130x100，可自行调整)",
                           "(24位bmp, 默认120x50，可自行调整)", "(24位bmp, 默认100x100，可自行调整)"}) {
    EXPECT_EQ(hints.count(hint), 1u) << hint;
  }
}

TEST_F(StartStateTest, BoxesStartUncheckedAndEnabledWhileEveryInputIsDisabled) {
  for (int box : {ids::kModelCheck, ids::kBootLogoCheck, ids::kSingleIpcCheck,
                  ids::kIdleChannelCheck, ids::kVersionLogoCheck, ids::kClearAllCheck}) {
    SCOPED_TRACE(box);
    EXPECT_FALSE(IsChecked(Item(box)));
    EXPECT_TRUE(IsWindowEnabled(Item(box)));
  }
  EXPECT_TRUE(IsWindowEnabled(Item(ids::kGenerateButton)));
  for (int input : {ids::kModelEdit, ids::kBootLogoEdit, ids::kBootLogoBrowse,
                    ids::kSingleIpcEdit, ids::kSingleIpcBrowse, ids::kIdleChannelEdit,
                    ids::kIdleChannelBrowse, ids::kVersionLogoEdit, ids::kVersionLogoBrowse}) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(IsWindowEnabled(Item(input)));
  }
}

TEST_F(StartStateTest, UnusedControlsStayHidden) {
  for (int hidden : {1038, 1023, 1022}) {
    SCOPED_TRACE(hidden);
    ASSERT_NE(Item(hidden), nullptr);
    EXPECT_FALSE(IsWindowVisible(Item(hidden)));
  }
}

// The dialog's window is found as soon as it exists, which on a busy machine can be before its
// start-up has placed the focus; so wait for the focus to land somewhere before judging where.
TEST_F(StartStateTest, FocusStartsOnTheModelBox) {
  const DWORD thread = GetWindowThreadProcessId(Dialog(), nullptr);
  HWND focus = nullptr;
  WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    focus = GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
    return focus != nullptr;
  });
  EXPECT_EQ(focus, Item(ids::kModelCheck));
}

HWND FindToolTip(DWORD processId, HWND owner) {
  for (HWND window : TopLevelWindows(processId, true)) {
    if (ClassName(window) == TOOLTIPS_CLASSA && GetWindow(window, GW_OWNER) == owner) {
      return window;
    }
  }
  return nullptr;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0) {
  LRESULT answer = 0;
  EXPECT_TRUE(Send(window, message, wParam, 0, &answer));
  return answer;
}

TEST_F(StartStateTest, GenerateCarriesAWrappingBlueOnWhiteTipAfterAShortRest) {
  HWND tip = FindToolTip(app_.ProcessId(), Dialog());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(Ask(tip, TTM_GETTOOLCOUNT), 1);
  EXPECT_EQ(Ask(tip, TTM_GETMAXTIPWIDTH), 400);
  EXPECT_EQ(Ask(tip, TTM_GETDELAYTIME, TTDT_INITIAL), 200);
  EXPECT_EQ(Ask(tip, TTM_GETTIPTEXTCOLOR), 0x00FF0000);
  EXPECT_EQ(Ask(tip, TTM_GETTIPBKCOLOR), 0x00FFFFFF);
  // Shown only while the dialog is the active window.
  EXPECT_EQ(GetWindowLongPtrA(tip, GWL_STYLE) & TTS_ALWAYSTIP, 0);
}

}  // namespace
}  // namespace ui_driver
