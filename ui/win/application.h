#pragma once

#include <windows.h>

#include <string>

namespace win {

class Dialog;

// The process's one application object. WinMain hands it the instance; InitInstance does the
// program's work. The name, taken from the executable's file name, captions every message box
// that has no caption of its own. Texts are in UTF-8.
class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The object constructed last, i.e. the program's own.
  static Application* Current();

  // Called once by WinMain; the result is the process's exit code.
  int Run(HINSTANCE instance);

  HINSTANCE Instance() const { return instance_; }
  const std::string& AppName() const { return appName_; }

  // The window that owns application-level boxes and dialogs without an owner of their own.
  void SetMainWindow(Dialog* window) { mainWindow_ = window; }
  HWND MainWindowHandle() const;

  // The settings key of the program (UTF-8). The tool keeps no settings, so nothing is ever
  // stored.
  void SetRegistryKey(const std::string& key) { registryKey_ = key; }

  // The application's own box: OK only, the application's name, the warning icon.
  void ShowAppMessage(const std::string& text) const;

 protected:
  // True keeps the program running a message loop of the application's own after it returns;
  // false ends the program.
  virtual bool InitInstance() { return false; }
  virtual int ExitInstance() { return 0; }

 private:
  HINSTANCE instance_ = nullptr;
  std::string appName_;
  std::string registryKey_;
  Dialog* mainWindow_ = nullptr;
};

}  // namespace win
