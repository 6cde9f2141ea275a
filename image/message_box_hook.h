#pragma once

namespace image {

// How the image code shows its one operator message. The image code has no window of its own:
// the window layer installs a hook that shows `text` in a box with an OK button and the
// application's name as caption. Without a hook the message is not shown.
using MessageBoxHook = void (*)(const char* text);

// Installs `hook`; nullptr removes it.
void set_message_box_hook(MessageBoxHook hook);

// Passes `text` to the installed hook, if any.
void show_message_box(const char* text);

}  // namespace image
