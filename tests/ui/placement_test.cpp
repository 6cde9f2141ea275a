// Where the dialogs open: the form in the middle of the screen, the About box over the form.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/app_session.h"
#include "tests/ui/window_query.h"

namespace ui_driver {
namespace {

constexpr WPARAM kAboutCommand = 0x0010;

// Twice the centre, so that odd sizes stay exact.
POINT DoubledCentre(const RECT& rect) {
  return POINT{rect.left + rect.right, rect.top + rect.bottom};
}

// Centres may differ by the half pixel an odd width or height leaves.
void ExpectSameCentre(const RECT& window, const RECT& around) {
  const POINT a = DoubledCentre(window);
  const POINT b = DoubledCentre(around);
  EXPECT_LE(std::abs(a.x - b.x), 2) << window.left << " in " << around.left << ".." << around.right;
  EXPECT_LE(std::abs(a.y - b.y), 2) << window.top << " in " << around.top << ".." << around.bottom;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

using PlacementTest = TarnwickWindowTest;

TEST_F(PlacementTest, FormOpensInTheMiddleOfTheScreen) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
  ExpectSameCentre(WindowRect(Dialog()), monitor.rcWork);
}

TEST_F(PlacementTest, AboutBoxOpensOverTheForm) {
  PostMessageW(Dialog(), WM_SYSCOMMAND, kAboutCommand, 0);
  HWND about = WaitForOwnedDialog(Dialog());
  ASSERT_NE(about, nullptr);
  ExpectSameCentre(WindowRect(about), WindowRect(Dialog()));
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitForNoOwnedDialog(Dialog()));
}

}  // namespace
}  // namespace ui_driver
