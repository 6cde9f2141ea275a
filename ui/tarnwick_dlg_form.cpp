// The dialog as the form that validation and the generate workflow read and change.
#include <windows.h>

#include <vector>

#include "ui/tarnwick_dlg.h"
#include "ui/win/application.h"
#include "ui/win/file_dialog.h"
#include "ui/win/wide_text.h"

namespace ui {
namespace {

std::wstring ControlText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
  const int copied = GetWindowTextW(control, text.data(), length + 1);
  return std::wstring(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

}  // namespace

bool TarnwickDlg::IsChecked(int id) {
  return IsDlgButtonChecked(Handle(), id) != BST_UNCHECKED;
}

bool TarnwickDlg::IsEnabled(int id) { return IsWindowEnabled(GetDlgItem(id)) != FALSE; }

std::string TarnwickDlg::GetText(int id) { return win::SystemFromWide(ControlText(GetDlgItem(id))); }

std::string TarnwickDlg::GetTextUtf8(int id) {
  return win::Utf8FromWide(ControlText(GetDlgItem(id)));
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
  win::FileDialog dialog(false, std::string(), win::WideFromUtf8(initialName), 0, filter);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  // The workflow's paths are narrow: a name the system code page cannot hold would reach it
  // as another name.
  const std::optional<std::string> path = win::ExactSystemFromWide(dialog.GetPathName());
  if (!path) {
    ShowMessage("保存路径中有本系统无法表示的字符，请选择其他文件名或文件夹。", std::string("ERROR"));
    return std::nullopt;
  }
  BeginBusy();
  return path;
}

}  // namespace ui
