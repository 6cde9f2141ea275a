#pragma once

#include <optional>
#include <string>

namespace package {

// The window that owns a message box: the main dialog in the tool, a recorder in tests.
class MessageOwner {
 public:
  virtual ~MessageOwner() = default;
  // A modal box owned by the window, OK button only, no icon. Without a caption the box
  // bears the application's name. The texts are in UTF-8.
  virtual void ShowMessage(const std::string& text, const std::optional<std::string>& caption) = 0;
};

}  // namespace package
