// The program's own options and its usage errors, run as the real program.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_run.h"

namespace cli_test {
namespace {

TEST(Usage, VersionIsTheDialogsVersionText) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "tarnwick-cli 1.0.1_20200403\n");
}

TEST(Usage, HelpForTheProgramAndEachCommand) {
  const CliRun program = RunCli({"--help"});
  EXPECT_EQ(program.exitCode, 0);
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"info", "--json"}, {"verify", "--json"}, {"extract", "--unpack"}, {"report", "index.html"}};
  for (const auto& [command, option] : commands) {
    EXPECT_NE(program.out.find(command), std::string::npos) << program.out;
    const CliRun help = RunCli({command, "--help"});
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_NE(help.out.find(option), std::string::npos) << help.out;
  }
}

TEST(Usage, MistakesExitWithTwoAndSayWhatOnStandardError) {
  const std::vector<std::vector<std::string>> mistakes = {
      {}, {"list"}, {"verify"}, {"info", "a.bin", "--bogus"}, {"extract", "a.bin"}};
  for (const auto& arguments : mistakes) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tarnwick-cli: usage: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace cli_test
