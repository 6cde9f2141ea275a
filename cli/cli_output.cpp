#include "cli/cli_output.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "inspect/escape_text.h"
#include "platform/console_text.h"
#include "platform/encoding.h"

namespace cli {

void PrintOut(const std::string& utf8) { platform::WriteUtf8(stdout, utf8); }

void PrintOutFormatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    PrintOut(std::string(text.data(), static_cast<std::size_t>(length)));
  }
  va_end(again);
}

std::string Shown(const std::string& systemText) {
  return inspect::EscapeControls(platform::ToUtf8(systemText));
}

void PrintError(const std::string& what, const std::string& why) {
  // Reasons may quote names from an image, which must not steer the terminal.
  platform::WriteUtf8(stderr, std::string(kProgramName) + ": " + Shown(what) + ": " +
                                  inspect::EscapeControls(why) + "\n");
}

void PrintJson(const nlohmann::json& value) {
  PrintOut(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::string JsonPath(const std::string& path) { return platform::ToUtf8(path); }

}  // namespace cli
