#pragma once

#include <windows.h>

#include <string>

namespace win {

// A dialog made from a template and run modally by a message loop of its own, so that
// PreTranslateMessage sees every message fetched for the dialog and its controls before the
// dialog manager does (and can swallow keys such as Enter and Escape). A dialog that its
// initialisation neither moved nor showed is centred afterwards: over its owner, or on the
// screen when it has none. The object lets go of the window when the window is gone, however
// that happened.
class Dialog {
 public:
  // `owner`: the dialog that owns this one; without it the application's main window does,
  // unless that is this dialog itself.
  explicit Dialog(UINT templateId, Dialog* owner = nullptr);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Creates the dialog, disables its owner and runs until EndDialog. The result is the value
  // given to EndDialog, or -1 when the dialog could not be created.
  INT_PTR DoModal();
  void EndDialog(INT_PTR result);

  HWND Handle() const { return hwnd_; }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(hwnd_, id); }

  // A box owned by this dialog; without a caption it bears the application's name. Texts in
  // UTF-8.
  int ShowMessageBox(const std::string& text, const char* caption, UINT type) const;

  // True for a message fetched for this dialog or one of its controls.
  bool IsOwnMessage(const MSG& message) const;

 protected:
  // Return TRUE to let the dialog manager put the focus on the first tab stop.
  virtual BOOL OnInitDialog() { return TRUE; }
  // TRUE when the message was dealt with and must not be dispatched.
  virtual BOOL PreTranslateMessage(MSG& message);
  // The dispatch of the dialog's messages, WM_DESTROY included (the handle is still valid
  // then). True when handled, with the message's result in `result`; false leaves the
  // message to the default dialog processing.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static BOOL InitDialog(HWND hwnd, LPARAM lParam);
  HWND OwnerHandle() const;
  void CenterWindow();
  void RunModalLoop();
  void Destroy();

  UINT templateId_;
  Dialog* owner_;
  HWND hwnd_ = nullptr;
  bool inModalLoop_ = false;
  INT_PTR result_ = -1;
};

}  // namespace win
