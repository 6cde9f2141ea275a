#include "cli/cli_output.h"

#include <cstdio>

#include "inspect/escape_text.h"
#include "platform/encoding.h"

namespace cli {

void PrintError(const std::string& what, const std::string& why) {
  // Reasons may quote names from an image, which must not steer the terminal.
  std::fprintf(stderr, "%s: %s: %s\n", kProgramName, inspect::EscapeControls(what).c_str(),
               inspect::EscapeControls(why).c_str());
}

void PrintJson(const nlohmann::json& value) {
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::string JsonPath(const std::string& path) { return platform::ToUtf8(path); }

}  // namespace cli
