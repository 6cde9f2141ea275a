// The option toggles and the picture pickers of the main dialog.
#include <windows.h>
#include <commdlg.h>

#include "generate/control_ids.h"
#include "generate/trim.h"
#include "generate/validate_selection.h"
#include "package/path_helpers.h"
#include "platform/text_rules.h"
#include "ui/option_rules.h"
#include "ui/tarnwick_dlg.h"
#include "ui/win/file_dialog.h"
#include "ui/win/wide_text.h"

namespace ui {

bool TarnwickDlg::IsOn(int checkBox) const {
  return IsDlgButtonChecked(Handle(), checkBox) == BST_CHECKED;
}

void TarnwickDlg::ApplyOptionRules() {
  for (const OptionRule& rule : kOptionRules) OnOptionToggled(static_cast<UINT>(rule.checkBox));
}

void TarnwickDlg::OnOptionToggled(UINT id) {
  const int box = static_cast<int>(id);
  if (box == generate::ids::kClearAllCheck) {
    // The option boxes keep their marks, and their inputs whatever state they had.
    const bool locked = IsOn(box);
    for (int option : kBoxesLockedByClearAll) EnableWindow(GetDlgItem(option), !locked);
    return;
  }
  const OptionRule* rule = FindOptionRule(box);
  if (rule == nullptr) return;
  const BOOL enabled = IsOn(box) ? TRUE : FALSE;
  EnableWindow(GetDlgItem(rule->edit), enabled);
  if (rule->browse != 0) EnableWindow(GetDlgItem(rule->browse), enabled);
}

void TarnwickDlg::OnBrowseBootLogo() { BrowsePicture(kBootLogoBrowse); }
void TarnwickDlg::OnBrowseNoChannelPicture() { BrowsePicture(kNoChannelBrowse); }
void TarnwickDlg::OnBrowseIdleChannelPicture() { BrowsePicture(kIdleChannelBrowse); }
void TarnwickDlg::OnBrowseVersionPicture() { BrowsePicture(kVersionBrowse); }

void TarnwickDlg::BrowsePicture(const PictureBrowse& picture) {
  // The edit keeps its blanks; only the dialog gets the trimmed name.
  const std::string name = generate::TrimWhiteSpace(GetText(picture.edit), platform::NativeRules());
  win::FileDialog dialog(true, picture.defaultExt, win::WideFromSystem(name),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, picture.filterUtf8);
  dialog.SetInitialFolder(win::WideFromSystem(package::GetModuleDir() + "picture"));
  if (dialog.DoModal() != IDOK) return;
  // The workflow reads the edit in the system code page: a name it cannot hold would be
  // looked for under another name.
  const std::wstring path = dialog.GetPathName();
  if (!win::ExactSystemFromWide(path)) {
    generate::ShowNotice(*this, generate::UnholdablePathNotice());
    return;
  }
  SetDlgItemTextW(Handle(), picture.edit, path.c_str());
}

}  // namespace ui
