#include "ui/tarnwick_app.h"

#include <windows.h>
#include <commctrl.h>

#include "image/message_box_hook.h"
#include "platform/encoding.h"
#include "ui/tarnwick_dlg.h"

namespace ui {
namespace {

// The image writer has no window of its own; its box is the application's.
void ShowWriterMessage(const char* text) {
  win::Application* app = win::Application::Current();
  if (app != nullptr) app->ShowAppMessage(platform::ToUtf8(text));
}

}  // namespace

// The one application object of the process.
TarnwickApp theApp;

bool TarnwickApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  win::Application::InitInstance();
  SetRegistryKey("应用程序向导生成的本地应用程序");
  image::set_message_box_hook(&ShowWriterMessage);

  TarnwickDlg dialog;
  SetMainWindow(&dialog);
  dialog.DoModal();
  SetMainWindow(nullptr);
  // The dialog was the program: no message loop follows.
  return false;
}

}  // namespace ui
