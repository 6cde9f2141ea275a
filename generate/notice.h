#pragma once

#include <string>

#include "generate/form_access.h"

namespace generate {

// Something the operator is to be told: which box and its text, in UTF-8.
struct Notice {
  enum class Box {
    Error,  // captioned "ERROR"
    App,    // the application's own box
    Plain,  // no caption: the box bears the application's name
  };
  Box box = Box::Error;
  std::string text;
};

// A notice in the box captioned "ERROR".
Notice ErrorNotice(const std::string& utf8Text);

// A notice in the box captioned "ERROR" about a file: its path as typed, in the system code
// page, and right after it the reason.
Notice PathNotice(const std::string& path, const std::string& utf8Reason);

// Shows `notice` in the dialog's box of its kind.
void ShowNotice(FormAccess& form, const Notice& notice);

}  // namespace generate
