#include "cli/cli_output.h"

#include <cstdio>

#include "platform/utf8_text.h"

namespace cli {

void PrintError(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgramName, what.c_str(), why.c_str());
}

void PrintJson(const nlohmann::json& value) {
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::string JsonPath(const std::string& path) { return platform::SystemTextToUtf8(path); }

}  // namespace cli
