#pragma once

#include <string>

#include "platform/process.h"

namespace platform {

// Like RunHiddenAndWait, but the program's standard output goes into the file `outputPath`
// (created or truncated) and its standard error into `errorPath`, or nowhere when that is
// empty. Standard input is empty, so a program that asks a question gets no answer.
RunOutcome RunCaptured(const Command& command, const std::string& outputPath,
                       const std::string& errorPath, unsigned timeoutMs, int* exitCode = nullptr);

}  // namespace platform
