#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/captured_run.h"
#include "platform/child_wait_posix.h"

extern char** environ;

namespace platform {
namespace {

// Between fork and exec only async-signal-safe calls: another thread of this program may hold
// any lock. An exec that fails writes its errno into `report` before the child ends.
[[noreturn]] void BecomeProgram(const Command& command, char* const* argv, int output,
                                const char* errorPath, int report) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int error = errorPath != nullptr ? open(errorPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                                         : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (input >= 0 && error >= 0 && dup2(input, 0) >= 0 && dup2(output, 1) >= 0 &&
      dup2(error, 2) >= 0) {
    if (command.memoryLimit != 0) {
      const rlimit limit{command.memoryLimit, command.memoryLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    execve(command.program.c_str(), argv, environ);
  }
  const int failure = errno;
  const ssize_t written = write(report, &failure, sizeof failure);
  static_cast<void>(written);
  _exit(127);
}

}  // namespace

RunOutcome RunCaptured(const Command& command, const std::string& outputPath,
                       const std::string& errorPath, unsigned timeoutMs, int* exitCode) {
  std::vector<char*> argv;
  std::string program = command.program;
  argv.push_back(program.data());
  std::vector<std::string> arguments = command.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The output file is opened in the parent first, so a path that cannot be written is told
  // apart from a program that cannot be started.
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0) return RunOutcome::NotStarted;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(output);
    return RunOutcome::NotStarted;
  }
  // Forked rather than spawned: only the child may take the memory limit.
  const pid_t child = fork();
  if (child == 0) {
    BecomeProgram(command, argv.data(), output, errorPath.empty() ? nullptr : errorPath.c_str(),
                  report[1]);
  }
  close(output);
  close(report[1]);
  int failure = 0;
  ssize_t got;
  do {
    got = child < 0 ? 0 : read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (child < 0) return RunOutcome::NotStarted;
  if (got > 0) {
    ReapChild(child);
    return RunOutcome::NotStarted;
  }

  if (WaitForChild(child, timeoutMs, exitCode)) return RunOutcome::Finished;
  kill(child, SIGKILL);
  ReapChild(child);
  return RunOutcome::TimedOut;
}

}  // namespace platform
