#pragma once

#include <string>
#include <vector>

namespace platform {

struct Command {
  std::string program;                 // the program file to start
  std::vector<std::string> arguments;  // POSIX: the argument vector after the program, no shell
  std::string commandLine;             // Windows: the whole command line, program included
  // Bytes of memory the program may reserve (address space on POSIX, committed memory on
  // Windows); 0 for the system's own limit. Honoured by RunCaptured.
  unsigned long long memoryLimit = 0;
};

enum class RunOutcome { Finished, NotStarted, TimedOut };

// Starts the command without a window and waits for it to end, at most `timeoutMs`
// milliseconds; a program still running then is killed together with every process it
// started (its process group on POSIX, its job on Windows). `exitCode` receives its exit
// status when it finished.
RunOutcome RunHiddenAndWait(const Command& command, unsigned timeoutMs, int* exitCode = nullptr);

}  // namespace platform
