#include <windows.h>

#include "ui/win/application.h"

// The program's entry point hands control to its one application object.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  win::Application* app = win::Application::Current();
  return app != nullptr ? app->Run(instance) : 1;
}
