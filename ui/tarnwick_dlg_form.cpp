// The dialog as the form that validation and the generate workflow read and change.
#include <windows.h>

#include <vector>

#include "ui/tarnwick_dlg.h"
#include "ui/win/application.h"
#include "ui/win/file_dialog.h"

namespace ui {

bool TarnwickDlg::IsChecked(int id) {
  return IsDlgButtonChecked(Handle(), id) != BST_UNCHECKED;
}

bool TarnwickDlg::IsEnabled(int id) { return IsWindowEnabled(GetDlgItem(id)) != FALSE; }

std::string TarnwickDlg::GetText(int id) {
  HWND control = GetDlgItem(id);
  const int length = GetWindowTextLengthA(control);
  if (length <= 0) return std::string();
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  const int copied = GetWindowTextA(control, text.data(), length + 1);
  return std::string(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void TarnwickDlg::SetEnabled(int id, bool enabled) {
  EnableWindow(GetDlgItem(id), enabled ? TRUE : FALSE);
}

void TarnwickDlg::ShowMessage(const std::string& text, const std::optional<std::string>& caption) {
  ShowMessageBox(text, caption ? caption->c_str() : nullptr, MB_OK);
}

void TarnwickDlg::ShowAppMessage(const std::string& text) {
  win::Application* app = win::Application::Current();
  if (app != nullptr) app->ShowAppMessage(text);
}

std::optional<std::string> TarnwickDlg::ChooseSaveFile(const std::string& filter,
                                                       const std::string& initialName) {
  // No default extension and no flags of the tool's own: a replaced file is not confirmed.
  win::FileDialog dialog(false, std::string(), initialName, 0, filter);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.GetPathName();
}

}  // namespace ui
