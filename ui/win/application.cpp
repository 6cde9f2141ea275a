#include "ui/win/application.h"

#include <vector>

#include "platform/text_rules.h"
#include "ui/win/app_name.h"
#include "ui/win/dialog.h"
#include "ui/win/wide_text.h"

namespace win {
namespace {

Application* g_current = nullptr;

// The program's file name as the system knows it, in UTF-8 (a narrow form could lose
// characters the system code page lacks).
std::string ProgramPathUtf8() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) return Utf8FromWide(std::wstring(path.data(), length));
    path.resize(path.size() * 2);
  }
}

}  // namespace

Application::Application() { g_current = this; }

Application::~Application() {
  if (g_current == this) g_current = nullptr;
}

Application* Application::Current() { return g_current; }

int Application::Run(HINSTANCE instance) {
  instance_ = instance;
  // UTF-8 hides no separator or dot inside a character.
  appName_ = AppNameFromPath(ProgramPathUtf8(), platform::PosixUtf8Rules());
  if (InitInstance()) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return ExitInstance();
}

HWND Application::MainWindowHandle() const {
  return mainWindow_ != nullptr ? mainWindow_->Handle() : nullptr;
}

void Application::ShowAppMessage(const std::string& text) const {
  MessageBoxW(MainWindowHandle(), WideFromUtf8(text).c_str(), WideFromUtf8(appName_).c_str(),
              MB_OK | MB_ICONWARNING);
}

}  // namespace win
