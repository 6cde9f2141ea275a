#pragma once

#include <optional>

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

// The refusal of a file path that the system code page cannot hold, however it reached the
// form: picked, typed or pasted.
Notice UnholdablePathNotice();

// CheckChoices on the form, showing its error. Returns true when everything chosen is usable.
bool ValidateSelection(FormAccess& form, OemSelection& selection);

}  // namespace generate
