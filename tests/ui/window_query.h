#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Reading and driving another process's windows with window messages only: the driver never
// emulates the keyboard or the mouse. Texts are read and set as UTF-16 and given in UTF-8, so
// what is checked is what the operator sees, whatever the system code page.
namespace ui_driver {

// How long the driver waits for something the program under test is expected to do. A
// deadline only turns a hang into a failure; no test measures time.
constexpr DWORD kPatienceMs = 30000;

std::string ClassName(HWND window);
std::string WindowText(HWND window);
// UTF-8 to UTF-16 (the way back is Utf8 of dialog_template.h).
std::wstring Wide(const std::string& utf8);

// Visible top-level windows of process `processId`; with `hiddenToo` the hidden ones as well.
std::vector<HWND> TopLevelWindows(DWORD processId, bool hiddenToo = false);
// Visible top-level dialog windows (class #32770) owned by `owner`.
std::vector<HWND> OwnedDialogs(HWND owner);
std::vector<HWND> Children(HWND parent);
// The first child (at any depth) of class `className`, or null.
HWND FindDescendant(HWND parent, const std::string& className);

// Polls `condition` until it holds or the patience runs out; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD patienceMs = kPatienceMs);

// The one owned dialog that appears, or null when none appeared in time.
HWND WaitForOwnedDialog(HWND owner);
// True when `owner` has no owned dialog left.
bool WaitForNoOwnedDialog(HWND owner);

// SendMessage that gives up (and reports false) instead of hanging on a stuck program.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
// Blocks until the window's thread is back in a message loop, so that everything it was
// asked to do before has been done.
bool Sync(HWND window);

bool IsChecked(HWND control);
void SetText(HWND control, const std::string& text);
// A click that returns at once, for buttons whose handler opens a modal window.
void PostClick(HWND control);
// A click that returns when the handler has run.
void Click(HWND control);

}  // namespace ui_driver
