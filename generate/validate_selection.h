#pragma once

#include "generate/form_access.h"
#include "generate/oem_selection.h"

namespace generate {

// Reads and trims the form into `selection` and tests every ticked item. Returns true when
// everything chosen is usable. On false it has shown exactly one error box; the items after
// the one that failed keep the values they came in with. Nothing is written to disk.
bool ValidateSelection(FormAccess& form, OemSelection& selection);

}  // namespace generate
