#include "ui/win/dialog.h"

#include "ui/win/application.h"
#include "ui/win/resource_id.h"

namespace win {
namespace {

// Messages whose dialog-procedure result is the message's own result rather than a
// handled/not-handled flag.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

Dialog::Dialog(UINT templateId, Dialog* owner) : templateId_(templateId), owner_(owner) {}

Dialog::~Dialog() { Destroy(); }

HWND Dialog::OwnerHandle() const {
  if (owner_ != nullptr) return owner_->Handle();
  const Application* app = Application::Current();
  return app != nullptr ? app->MainWindowHandle() : nullptr;
}

INT_PTR Dialog::DoModal() {
  Application* app = Application::Current();
  HINSTANCE instance = app != nullptr ? app->Instance() : GetModuleHandleA(nullptr);
  HWND owner = OwnerHandle();
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner) != FALSE;
  if (ownerWasEnabled) EnableWindow(owner, FALSE);

  result_ = -1;
  hwnd_ = CreateDialogParamA(instance, ResourceId(templateId_), owner, &Dialog::DialogProc,
                             reinterpret_cast<LPARAM>(this));
  if (hwnd_ != nullptr) {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    RunModalLoop();
  }
  // The owner is enabled again before this dialog goes, so that it gets the activation back.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (owner != nullptr && hwnd_ != nullptr && GetActiveWindow() == hwnd_) SetActiveWindow(owner);
  Destroy();
  return result_;
}

void Dialog::RunModalLoop() {
  inModalLoop_ = true;
  MSG message;
  while (inModalLoop_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // Leave the quit request for whoever runs the loop outside this one.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  inModalLoop_ = false;
}

void Dialog::EndDialog(INT_PTR result) {
  result_ = result;
  inModalLoop_ = false;
  // Wakes the loop if the call came from outside a dispatched message.
  if (hwnd_ != nullptr) PostMessageA(hwnd_, WM_NULL, 0, 0);
}

void Dialog::Destroy() {
  if (hwnd_ == nullptr) return;
  HWND window = hwnd_;
  hwnd_ = nullptr;
  SetWindowLongPtrA(window, DWLP_USER, 0);
  DestroyWindow(window);
}

bool Dialog::IsOwnMessage(const MSG& message) const {
  return hwnd_ != nullptr && (message.hwnd == hwnd_ || IsChild(hwnd_, message.hwnd) != FALSE);
}

BOOL Dialog::PreTranslateMessage(MSG& message) {
  if (!IsOwnMessage(message)) return FALSE;
  return IsDialogMessageA(hwnd_, &message);
}

bool Dialog::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      result = 0;
      return true;
    case IDCANCEL:
      OnCancel();
      result = 0;
      return true;
    default:
      return false;
  }
}

int Dialog::ShowMessageBox(const std::string& text, const char* caption, UINT type) const {
  const Application* app = Application::Current();
  if (caption == nullptr && app != nullptr) caption = app->AppName().c_str();
  return MessageBoxA(hwnd_, text.c_str(), caption, type);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
    return self->OnInitDialog();
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (self == nullptr) return FALSE;
  LRESULT result = 0;
  if (!self->OnMessage(message, wParam, lParam, result)) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace win
