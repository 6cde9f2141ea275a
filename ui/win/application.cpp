#include "ui/win/application.h"

#include "platform/program_path.h"
#include "platform/text_rules.h"
#include "ui/win/app_name.h"
#include "ui/win/dialog.h"

namespace win {
namespace {

Application* g_current = nullptr;

}  // namespace

Application::Application() { g_current = this; }

Application::~Application() {
  if (g_current == this) g_current = nullptr;
}

Application* Application::Current() { return g_current; }

int Application::Run(HINSTANCE instance) {
  instance_ = instance;
  appName_ = AppNameFromPath(platform::ProgramPath(), platform::NativeRules());
  if (InitInstance()) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return ExitInstance();
}

HWND Application::MainWindowHandle() const {
  return mainWindow_ != nullptr ? mainWindow_->Handle() : nullptr;
}

void Application::ShowAppMessage(const std::string& text) const {
  MessageBoxA(MainWindowHandle(), text.c_str(), appName_.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace win
