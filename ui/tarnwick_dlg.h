#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "generate/form_access.h"
#include "ui/picture_browse.h"
#include "ui/win/dialog.h"
#include "ui/win/tooltip.h"

namespace ui {

// The main dialog: the form, its toggles and pickers, and the form access that validation and
// the generate workflow use. Every value lives in the controls; nothing is copied out.
class TarnwickDlg : public win::Dialog, public generate::FormAccess {
 public:
  TarnwickDlg();
  ~TarnwickDlg() override = default;

  bool IsChecked(int id) override;
  bool IsEnabled(int id) override;
  std::string GetText(int id) override;
  std::string GetTextUtf8(int id) override;
  void SetEnabled(int id, bool enabled) override;
  void ShowMessage(const std::string& text, const std::optional<std::string>& caption) override;
  void ShowAppMessage(const std::string& text) override;
  std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                            const std::string& initialName) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG& message) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool OnCommand(UINT id, UINT code);
  bool OnSysCommand(UINT id, LPARAM lParam);
  bool OnPaint();
  HCURSOR OnQueryDragIcon();
  bool OnMouseMove(UINT flags, POINT point);
  void OnGenerate();
  void OnExit();
  void OnOptionToggled(UINT id);
  void OnBrowseBootLogo();
  void OnBrowseNoChannelPicture();
  void OnBrowseIdleChannelPicture();
  void OnBrowseVersionPicture();

  void AddAboutItemToSystemMenu();
  void SetDefaultPicturePaths();
  void ApplyOptionRules();
  void SetUpToolTip();
  void BrowsePicture(const PictureBrowse& picture);
  bool IsOn(int checkBox) const;
  // From the moment the output is chosen until the Generate run ends.
  void BeginBusy();
  void EndBusy();

  HICON m_hIcon;
  HCURSOR m_busyCursor = nullptr;
  HCURSOR m_cursorBeforeBusy = nullptr;
  win::ToolTip m_toolTip;
};

}  // namespace ui
