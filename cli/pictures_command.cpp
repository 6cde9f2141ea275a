#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/make_commands.h"
#include "platform/console_text.h"
#include "platform/encoding.h"
#include "preflight/picture_rules.h"

namespace cli {
namespace {

std::string LastComponent(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether the finding fails the check: an error always, a warning in a strict run.
bool Fails(const preflight::Finding& finding, bool strict) {
  return finding.severity == preflight::Severity::Error ||
         (strict && finding.severity == preflight::Severity::Warning);
}

}  // namespace

int RunPictures(const std::vector<std::string>& files, bool asJson, bool strict) {
  int status = kExitOk;
  nlohmann::json results = nlohmann::json::array();
  for (const std::string& file : files) {
    const std::string shown = platform::ToUtf8(file);
    const std::optional<preflight::PictureRole> role = preflight::RoleForFileName(LastComponent(file));
    if (!role) {
      platform::WriteUtf8(stderr, std::string(kProgramName) + ": " + shown +
                                      ": cannot tell which picture it is: name it logo.jpg, "
                                      "singleipc.bmp, idle_channel.bmp, versionlogo.bmp, or "
                                      "any .jpg or .bmp\n");
      status = kExitError;
      continue;
    }
    const preflight::PictureReport report = preflight::CheckPictureFile(*role, file);
    bool failed = false;
    nlohmann::json findings = nlohmann::json::array();
    std::string text;
    for (const preflight::Finding& finding : report.findings) {
      failed = failed || Fails(finding, strict);
      findings.push_back({{"severity", preflight::SeverityName(finding.severity)},
                          {"check", preflight::CheckName(finding.check)},
                          {"actual", finding.actual},
                          {"expected", finding.expected},
                          {"message", preflight::DescribeFinding(shown, finding)}});
      text += std::string("  ") + preflight::SeverityName(finding.severity) + "  " +
              preflight::DescribeFinding(shown, finding) + "\n";
    }
    if (failed && status == kExitOk) status = kExitFailed;
    if (asJson) {
      results.push_back({{"path", shown},
                         {"role", preflight::RoleName(*role)},
                         {"format", preflight::FormatName(report.info.format)},
                         {"width", report.info.width},
                         {"height", report.info.height},
                         {"verdict", failed ? "FAILED" : "OK"},
                         {"findings", findings}});
    } else {
      platform::WriteUtf8(stdout, shown + ": " + (failed ? "FAILED" : "OK") + " (" +
                                      preflight::RoleName(*role) + ")\n" + text);
    }
  }
  if (asJson) PrintJson(results);
  return status;
}

}  // namespace cli
