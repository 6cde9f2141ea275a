// The dialog base and the window's life: its handler sees the window go, and the object never
// keeps a handle to a window that is gone.
#include "ui/win/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

constexpr UINT kTestDialog = 1;  // test_dialog.rc
constexpr UINT kAct = WM_APP + 1;

// Runs `act` once the modal loop runs, and records what its handler saw of WM_DESTROY.
class RecordingDialog : public win::Dialog {
 public:
  explicit RecordingDialog(std::function<void(RecordingDialog&)> act)
      : win::Dialog(kTestDialog), act_(std::move(act)) {}

  int destroyCount = 0;
  HWND handleAtDestroy = nullptr;
  bool windowAliveAtDestroy = false;

 protected:
  BOOL OnInitDialog() override {
    PostMessageW(Handle(), kAct, 0, 0);
    return TRUE;
  }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == kAct) {
      act_(*this);
      return true;
    }
    if (message == WM_DESTROY) {
      ++destroyCount;
      handleAtDestroy = Handle();
      windowAliveAtDestroy = IsWindow(Handle()) != FALSE;
    }
    return win::Dialog::OnMessage(message, wParam, lParam, result);
  }

 private:
  std::function<void(RecordingDialog&)> act_;
};

TEST(DialogBaseTest, HandlerSeesDestroyWhileTheWindowStillExists) {
  RecordingDialog dialog([](RecordingDialog& self) { self.EndDialog(IDOK); });
  ASSERT_EQ(dialog.DoModal(), IDOK) << "no dialog (is there an X display?)";
  EXPECT_EQ(dialog.destroyCount, 1);
  EXPECT_NE(dialog.handleAtDestroy, nullptr);
  EXPECT_TRUE(dialog.windowAliveAtDestroy);
  EXPECT_EQ(dialog.Handle(), nullptr);
  EXPECT_FALSE(IsWindow(dialog.handleAtDestroy));
}

TEST(DialogBaseTest, AWindowDestroyedDirectlyLeavesNoHandleBehind) {
  HWND afterDestroy = reinterpret_cast<HWND>(1);
  RecordingDialog dialog([&](RecordingDialog& self) {
    DestroyWindow(self.Handle());
    afterDestroy = self.Handle();
    self.EndDialog(IDCANCEL);
  });
  ASSERT_EQ(dialog.DoModal(), IDCANCEL) << "no dialog (is there an X display?)";
  EXPECT_EQ(afterDestroy, nullptr);
  EXPECT_EQ(dialog.destroyCount, 1);
  EXPECT_EQ(dialog.Handle(), nullptr);
}

}  // namespace
