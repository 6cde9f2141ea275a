#pragma once

#include <string>

#include "generate/oem_selection.h"

namespace generate {

// The file name the save dialog offers, in UTF-8: firmware_oem.bin, or
// firmware_oem-<model>.bin when the model name is customised.
std::string OfferedFileName(const OemSelection& selection);

}  // namespace generate
