#pragma once

#include <optional>
#include <string>

#include "package/message_owner.h"
#include "platform/encoding.h"

namespace generate {

// How validation and the workflow reach the main dialog's controls, by identifier. The
// dialog implements it; tests script it. Control texts and paths are in the system code page;
// what is only shown to the operator (messages, the save dialog's filter and offered name) is
// in UTF-8, so that it reads right whatever that code page can hold.
class FormAccess : public package::MessageOwner {
 public:
  // True when the check box is in any state other than unchecked.
  virtual bool IsChecked(int id) = 0;
  virtual bool IsEnabled(int id) = 0;
  // The control's current text, as typed.
  virtual std::string GetText(int id) = 0;
  // The same text in UTF-8, with every character typed, also those the system code page
  // lacks. A form that holds its texts in the system code page converts them.
  virtual std::string GetTextUtf8(int id) { return platform::ToUtf8(GetText(id)); }
  virtual void SetEnabled(int id, bool enabled) = 0;
  // The application's own box: OK only, the application's name, the warning icon.
  virtual void ShowAppMessage(const std::string& text) = 0;
  // The save-file dialog with a filter in the "desc|pattern||" form and an initial file name.
  // Gives the chosen path in the system code page; nothing when the operator cancelled (or a
  // path that the system code page cannot hold was refused, with a message).
  virtual std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                                    const std::string& initialName) = 0;
};

}  // namespace generate
