#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

#include "platform/captured_run.h"
#include "platform/child_wait_posix.h"

extern char** environ;

namespace platform {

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
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    close(output);
    return RunOutcome::NotStarted;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  if (errorPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output);
  if (spawned != 0) return RunOutcome::NotStarted;

  if (WaitForChild(child, timeoutMs, exitCode)) return RunOutcome::Finished;
  kill(child, SIGKILL);
  ReapChild(child);
  return RunOutcome::TimedOut;
}

}  // namespace platform
