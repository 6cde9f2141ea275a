#pragma once

#include <string>

#include "generate/form_access.h"

namespace generate {

// One item of the form as the operator left it: its check box and its edit's text, as typed.
struct ChoiceItem {
  bool ticked = false;
  // Clear-all disables the other items' check boxes.
  bool enabled = true;
  std::string text;
  // False when the operator typed characters the system code page cannot hold: `text` then
  // carries stand-ins for them, and as a path it names another file, or none.
  bool textIsExact = true;
  // The same text in UTF-8 with every character typed, also those the system code page
  // lacks. Read for the model only, whose name goes into the documents as GBK.
  std::string textUtf8;
};

// Everything a Generate run reads from the form, before any of it is checked. Texts are in
// the system code page unless said otherwise.
struct Choices {
  ChoiceItem model;
  ChoiceItem bootLogo;
  ChoiceItem idleChannel;
  ChoiceItem singleIpc;
  ChoiceItem versionLogo;
  bool clearAll = false;
};

// Reads the form's items and the clear-all box.
Choices ReadChoices(FormAccess& form);

}  // namespace generate
