#pragma once

#include <optional>
#include <string>

#include "generate/choices.h"
#include "generate/form_access.h"
#include "generate/notice.h"
#include "generate/oem_selection.h"

namespace generate {

// Trims `choices` into `selection` and tests every ticked item, in field order. Nothing when
// everything chosen is usable; otherwise the one error the operator is to be told, and the
// items after the one that failed keep the values they came in with. Nothing is written to
// disk.
std::optional<Notice> CheckChoices(const Choices& choices, OemSelection& selection);

// CheckChoices's error as data for front ends that word it themselves: which rule refused,
// the file it is about (as typed, in the system code page) and the dialog's notice.
struct ChoiceProblem {
  enum class Kind { EmptyModel, ModelNotGbk, PathNotHoldable, NoSuchFile, BootLogoTooLarge };
  Kind kind = Kind::EmptyModel;
  std::string path;  // NoSuchFile and BootLogoTooLarge
  Notice notice;
};
std::optional<ChoiceProblem> FindChoiceProblem(const Choices& choices, OemSelection& selection);

// The refusal of a file path that the system code page cannot hold, however it reached the
// form: picked, typed or pasted.
Notice UnholdablePathNotice();

// CheckChoices on the form, showing its error. Returns true when everything chosen is usable.
bool ValidateSelection(FormAccess& form, OemSelection& selection);

}  // namespace generate
