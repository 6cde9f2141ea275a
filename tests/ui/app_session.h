#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace ui_driver {

// One run of the real Tarnwick.exe, from a private copy of the program folder (the program,
// 7z.exe and picture/, found beside this driver), so that what a run leaves beside the
// program is its own. The process is killed when the session ends, whatever happened.
class AppSession {
 public:
  AppSession() = default;
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Copies the program folder, starts the program and waits for its main dialog.
  ::testing::AssertionResult Start();

  HWND Dialog() const { return dialog_; }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  DWORD ProcessId() const { return process_.dwProcessId; }
  // The program's folder, ending in a backslash.
  std::string Folder() const { return folder_.Path() + "\\"; }
  std::string PictureFolder() const { return Folder() + "picture\\"; }

  // True when the program ended within the driver's patience; `exitCode` gets its status.
  bool WaitForExit(DWORD* exitCode = nullptr);
  bool IsRunning() const;

 private:
  testing_support::TempFolder folder_;
  PROCESS_INFORMATION process_{};
  HWND dialog_ = nullptr;
};

// Base of the tests that drive the program: a started session per test.
class TarnwickWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.Start()); }

  HWND Dialog() const { return app_.Dialog(); }
  HWND Item(int id) const { return app_.Item(id); }

  AppSession app_;
};

}  // namespace ui_driver
