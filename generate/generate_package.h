#pragma once

#include "generate/form_access.h"
#include "platform/clock.h"

namespace generate {

// Everything a press of Generate does: validates the form, asks for the output file, builds
// the customisation package in a fresh working folder under the temporary directory, packs
// it with 7-Zip, writes and reads back the firmware image, and tells the operator the result.
// The working folder is removed only when the image reads back correctly. `clock` gives the
// run's time stamp and its pauses.
void GeneratePackage(FormAccess& form, platform::Clock& clock = platform::SystemClock());

}  // namespace generate
