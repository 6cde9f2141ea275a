#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace win {

// The system's open or save file dialog. Filters are written "description|pattern|...||".
class FileDialog {
 public:
  // `defaultExt` may be empty (no extension is added). `initialName` longer than the
  // file-name buffer is cut. `owner` null: the application's main window owns the dialog.
  FileDialog(bool openDialog, const std::string& defaultExt, const std::string& initialName,
             DWORD flags, const std::string& filter, HWND owner = nullptr);
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // Where the dialog starts; the folder of an initial name that has one takes precedence.
  void SetInitialFolder(const std::string& folder);

  // IDOK when the operator confirmed a file, IDCANCEL otherwise.
  INT_PTR DoModal();
  std::string GetPathName() const { return fileName_; }

 private:
  bool openDialog_;
  std::string defaultExt_;
  std::string filterList_;
  std::string initialFolder_;
  char fileName_[MAX_PATH] = {};
  OPENFILENAMEA record_{};
};

}  // namespace win
