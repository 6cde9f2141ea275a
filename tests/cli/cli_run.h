#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace cli_test {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // Standard output parsed as JSON; a test failure (and null) when it is not JSON.
  nlohmann::json Json() const;
};

// Runs the real tarnwick-cli beside the test program (under Wine on the Windows build, as a
// Windows child process) with `arguments`, capturing both output streams.
CliRun RunCli(const std::vector<std::string>& arguments);
// The same with the tarnwick-cli at `program`, such as a copy beside a stand-in for 7-Zip.
CliRun RunCliAt(const std::string& program, const std::vector<std::string>& arguments);

// The tarnwick-cli beside the test program.
std::string CliPath();

bool IsWindowsBuild();

// What a run left in the temporary directory `folder`: everything but the empty folder of
// the user's own that POSIX keeps there, and the test's own folder for the program's output.
std::vector<std::string> LeftInTemp(const std::string& folder);

}  // namespace cli_test
