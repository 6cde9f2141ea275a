#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

#include "platform/process.h"
#include "platform/child_wait_posix.h"

extern char** environ;

namespace platform {
namespace {

// The archiver's console output is not read; like a hidden window, it goes nowhere.
bool QuietFileActions(posix_spawn_file_actions_t& actions) {
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  return true;
}

// The program leads a process group of its own, which its children join unless they leave
// it themselves, so they can be ended together.
bool OwnGroupAttributes(posix_spawnattr_t& attributes) {
  if (posix_spawnattr_init(&attributes) != 0) return false;
  if (posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP) != 0 ||
      posix_spawnattr_setpgroup(&attributes, 0) != 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  return true;
}

}  // namespace

RunOutcome RunHiddenAndWait(const Command& command, unsigned timeoutMs, int* exitCode) {
  std::vector<char*> argv;
  std::string program = command.program;
  argv.push_back(program.data());
  std::vector<std::string> arguments = command.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (!QuietFileActions(actions)) return RunOutcome::NotStarted;
  posix_spawnattr_t attributes;
  if (!OwnGroupAttributes(attributes)) {
    posix_spawn_file_actions_destroy(&actions);
    return RunOutcome::NotStarted;
  }
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return RunOutcome::NotStarted;

  if (WaitForChild(child, timeoutMs, exitCode)) return RunOutcome::Finished;
  // The whole group: whatever the program started goes with it. The group cannot have been
  // taken over, since its leader stays unreaped until the kill is sent.
  kill(-child, SIGKILL);
  ReapChild(child);
  return RunOutcome::TimedOut;
}

}  // namespace platform
