#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/program_path.h"
#include "platform/text_rules.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

bool IsWindowsBuild() { return platform::NativeRules().separator == '\\'; }

std::string ChildProgram() {
  const std::string self = platform::ProgramPath();
  const std::string folder = self.substr(0, self.find_last_of(platform::NativeRules().separator) + 1);
  return folder + (IsWindowsBuild() ? "test_child.exe" : "test_child");
}

// The same command in both forms: argument vector for POSIX, quoted line for Windows.
platform::Command ChildCommand(const std::vector<std::string>& arguments) {
  platform::Command command;
  command.program = ChildProgram();
  command.arguments = arguments;
  command.commandLine = "\"" + command.program + "\"";
  for (const std::string& argument : arguments) command.commandLine += " \"" + argument + "\"";
  return command;
}

TEST(RunHiddenAndWait, ReportsTheExitCode) {
  for (int code : {0, 1, 7}) {
    int exitCode = -1;
    EXPECT_EQ(platform::RunHiddenAndWait(ChildCommand({"exit", std::to_string(code)}), 60000, &exitCode),
              platform::RunOutcome::Finished);
    EXPECT_EQ(exitCode, code);
  }
}

TEST(RunHiddenAndWait, PassesArgumentsWithBlanksUnchanged) {
  testing_support::TempFolder temp;
  const std::string target = temp / "name with blanks; and $(signs).txt";
  EXPECT_EQ(platform::RunHiddenAndWait(ChildCommand({"touch", target}), 60000),
            platform::RunOutcome::Finished);
  EXPECT_TRUE(testing_support::FileExists(target));
}

TEST(RunHiddenAndWait, AMissingProgramIsNotStarted) {
  platform::Command command = ChildCommand({"exit", "0"});
  command.program += "-missing";
  command.commandLine = "\"" + command.program + "\" exit 0";
  EXPECT_EQ(platform::RunHiddenAndWait(command, 60000), platform::RunOutcome::NotStarted);
}

TEST(RunHiddenAndWait, AProgramThatOutlivesTheLimitIsStopped) {
  EXPECT_EQ(platform::RunHiddenAndWait(ChildCommand({"sleep", "60000"}), 300),
            platform::RunOutcome::TimedOut);
}

// The child starts a grandchild of its own and both hang. The limit is generous only so
// that the grandchild is surely running, even under an emulator, when the limit is reached.
TEST(RunHiddenAndWait, AProgramStoppedAtTheLimitTakesWhatItStartedWithIt) {
  testing_support::TempFolder temp;
  const std::string pidFile = temp / "grandchild.pid";
  EXPECT_EQ(platform::RunHiddenAndWait(ChildCommand({"family", pidFile}), 8000),
            platform::RunOutcome::TimedOut);
  ASSERT_TRUE(testing_support::FileExists(pidFile)) << "the grandchild never started";
  const testing_support::Bytes pid = testing_support::ReadBytes(pidFile);
  // A separate program waits for the grandchild's end, and ends it itself if it outlives the
  // wait, so a failure leaves nothing running.
  int gone = -1;
  EXPECT_EQ(platform::RunHiddenAndWait(
                ChildCommand({"gone", std::string(pid.begin(), pid.end()), "20000"}), 60000, &gone),
            platform::RunOutcome::Finished);
  EXPECT_EQ(gone, 0) << "the grandchild kept running after the limit";
}

}  // namespace
