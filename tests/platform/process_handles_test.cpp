// A program run with its output captured into files must leave nothing holding those files,
// or any other file of this program, once it has ended: the batch command removes its
// working folders and renames its images straight after.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/program_path.h"
#include "platform/text_rules.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

platform::Command ChildCommand(const std::string& verb, const std::string& argument) {
  const bool windows = platform::NativeRules().separator == '\\';
  const std::string self = platform::ProgramPath();
  platform::Command command;
  command.program = self.substr(0, self.find_last_of(platform::NativeRules().separator) + 1) +
                    (windows ? "test_child.exe" : "test_child");
  command.arguments = {verb, argument};
  command.commandLine = "\"" + command.program + "\" " + verb + " " + argument;
  return command;
}

TEST(RunProgramHandles, TheCaptureFilesCanBeRemovedAsSoonAsTheProgramHasEnded) {
  testing_support::TempFolder temp;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string output = temp / "output.txt";
    const std::string errors = temp / "errors.txt";
    int exitCode = -1;
    ASSERT_EQ(platform::RunProgram(ChildCommand("exit", "3"), {output, errors}, 60000, &exitCode),
              platform::RunOutcome::Finished);
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(platform::RemoveFile(output));
    EXPECT_TRUE(platform::RemoveFile(errors));
  }
}

// Another thread's open stream, as a second job of a batch has while this one runs 7-Zip.
TEST(RunProgramHandles, AFileOpenElsewhereInTheProgramIsNotHandedToTheProgram) {
  testing_support::TempFolder temp;
  const std::string other = temp / "other job's image.tmp";
  std::FILE* stream = std::fopen(other.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  std::thread run([&] {
    EXPECT_EQ(platform::RunProgram(ChildCommand("sleep", "4000"), {temp / "output.txt", ""}, 60000),
              platform::RunOutcome::Finished);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::fclose(stream);
  EXPECT_TRUE(platform::RemoveFile(other)) << "held by the program that is still running";
  run.join();
}

}  // namespace
