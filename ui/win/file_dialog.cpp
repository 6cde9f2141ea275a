#include "ui/win/file_dialog.h"

#include "platform/text_rules.h"
#include "ui/win/application.h"
#include "ui/win/filter_text.h"

namespace win {

FileDialog::FileDialog(bool openDialog, const std::string& defaultExt,
                       const std::string& initialName, DWORD flags, const std::string& filter,
                       HWND owner)
    : openDialog_(openDialog),
      defaultExt_(defaultExt),
      filterList_(FilterList(filter, platform::NativeRules())) {
  const std::size_t length = initialName.copy(fileName_, sizeof fileName_ - 1);
  fileName_[length] = '\0';

  if (owner == nullptr && Application::Current() != nullptr) {
    owner = Application::Current()->MainWindowHandle();
  }
  record_.lStructSize = sizeof record_;
  record_.hwndOwner = owner;
  record_.lpstrFilter = filterList_.empty() ? nullptr : filterList_.c_str();
  record_.nFilterIndex = 1;
  record_.lpstrFile = fileName_;
  record_.nMaxFile = sizeof fileName_;
  record_.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
  record_.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

void FileDialog::SetInitialFolder(const std::string& folder) {
  initialFolder_ = folder;
  record_.lpstrInitialDir = initialFolder_.c_str();
}

INT_PTR FileDialog::DoModal() {
  const BOOL chosen = openDialog_ ? GetOpenFileNameA(&record_) : GetSaveFileNameA(&record_);
  return chosen ? IDOK : IDCANCEL;
}

}  // namespace win
