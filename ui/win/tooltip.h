#pragma once

#include <windows.h>

#include <string>

namespace win {

// A tooltip control. Its tools are not subclassed, so the owner relays mouse messages to it.
class ToolTip {
 public:
  ToolTip() = default;
  ~ToolTip() { Destroy(); }
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // A popup tooltip window owned by `owner`, with `style` added to WS_POPUP.
  bool Create(HWND owner, DWORD style = 0);
  void Destroy();
  bool HasWindow() const { return hwnd_ != nullptr; }
  HWND Handle() const { return hwnd_; }

  void SetMaxTipWidth(int pixels);
  // A tool identified by its window handle; the tooltip keeps its own copy of the text
  // (UTF-8).
  bool AddTool(HWND tool, const std::string& text);
  void SetDelayTime(DWORD which, int milliseconds);
  void SetTipTextColor(COLORREF color);
  void SetTipBkColor(COLORREF color);
  void Activate(bool active);
  void RelayEvent(const MSG& message);

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace win
