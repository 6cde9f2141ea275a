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

// Shows `notice` in the dialog's box of its kind.
void ShowNotice(FormAccess& form, const Notice& notice);

}  // namespace generate
