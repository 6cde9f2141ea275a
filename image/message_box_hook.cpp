#include "image/message_box_hook.h"

namespace image {
namespace {

// Written by the window layer at start-up; everything runs on one thread.
MessageBoxHook installed_hook = nullptr;

}  // namespace

void set_message_box_hook(MessageBoxHook hook) { installed_hook = hook; }

void show_message_box(const char* text) {
  if (installed_hook != nullptr) installed_hook(text);
}

}  // namespace image
