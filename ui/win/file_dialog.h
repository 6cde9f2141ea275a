#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace win {

// The system's open or save file dialog, shown through the Unicode interface so that names
// and texts keep every character. Filters are written "description|pattern|...||" in UTF-8.
class FileDialog {
 public:
  // `defaultExt` (UTF-8) may be empty (no extension is added). `initialName` longer than the
  // file-name buffer is cut. `owner` null: the application's main window owns the dialog.
  FileDialog(bool openDialog, const std::string& defaultExt, const std::wstring& initialName,
             DWORD flags, const std::string& filter, HWND owner = nullptr);
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // Where the dialog starts; the folder of an initial name that has one takes precedence.
  void SetInitialFolder(const std::wstring& folder);

  // IDOK when the operator confirmed a file, IDCANCEL otherwise.
  INT_PTR DoModal();
  std::wstring GetPathName() const { return fileName_; }

 private:
  bool openDialog_;
  std::wstring defaultExt_;
  std::wstring filterList_;
  std::wstring initialFolder_;
  wchar_t fileName_[MAX_PATH] = {};
  OPENFILENAMEW record_{};
};

}  // namespace win
