#include <windows.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

RunOutcome RunHiddenAndWait(const Command& command, unsigned timeoutMs, int* exitCode) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // CreateProcess may write into the command line, so it gets its own copy. Naming the
  // program file explicitly keeps the system from searching for it.
  std::vector<char> commandLine(command.commandLine.begin(), command.commandLine.end());
  commandLine.push_back('\0');
  const char* program = command.program.empty() ? nullptr : command.program.c_str();
  // Suspended until it is in the job, so that nothing it starts can escape the job.
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    return RunOutcome::NotStarted;
  }
  // A job holds the program and, unless they break away, every process it starts, so they
  // can be ended together. A system that cannot nest jobs refuses the assignment when this
  // program is in one already; the program itself can then still be ended.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  RunOutcome outcome = RunOutcome::Finished;
  if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    if (job == nullptr || !TerminateJobObject(job, 1)) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    outcome = RunOutcome::TimedOut;
  } else if (exitCode != nullptr) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    *exitCode = static_cast<int>(code);
  }
  if (job != nullptr) CloseHandle(job);
  CloseHandle(process.hProcess);
  return outcome;
}

}  // namespace platform
