#pragma once

#include "ui/win/dialog.h"

namespace ui {

// The About box of the system menu; it closes with OK, Enter or Escape.
class CAboutDlg : public win::Dialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override = default;
};

}  // namespace ui
