#pragma once

#include <optional>
#include <string>

#include "package/message_owner.h"

namespace generate {

// How validation and the workflow reach the main dialog's controls, by identifier. The
// dialog implements it; tests script it. All texts are in the system code page.
class FormAccess : public package::MessageOwner {
 public:
  // True when the check box is in any state other than unchecked.
  virtual bool IsChecked(int id) = 0;
  virtual bool IsEnabled(int id) = 0;
  // The control's current text, as typed.
  virtual std::string GetText(int id) = 0;
  virtual void SetEnabled(int id, bool enabled) = 0;
  // The application's own box: OK only, the application's name, the warning icon.
  virtual void ShowAppMessage(const std::string& text) = 0;
  // The save-file dialog with a filter in the "desc|pattern||" form and an initial file name.
  // Empty when the operator cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                                    const std::string& initialName) = 0;
};

}  // namespace generate
