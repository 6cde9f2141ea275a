#pragma once

#include "ui/win/application.h"

namespace ui {

// Starts the program: shows the main dialog modally and ends when it closes.
class TarnwickApp : public win::Application {
 public:
  TarnwickApp() = default;
  ~TarnwickApp() override = default;

 protected:
  bool InitInstance() override;
};

}  // namespace ui
