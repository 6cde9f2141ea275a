// make --from: an image made again from the pieces extract wrote.
#include <string>

#include "cli/cli_output.h"
#include "cli/image_manifest.h"
#include "cli/make_commands.h"
#include "platform/console_text.h"
#include "inspect/remake_image.h"
#include "platform/encoding.h"
#include "platform/quiet_stdout.h"

namespace cli {
namespace {

using Status = inspect::RemakeOutcome::Status;

const char* StatusWord(Status status) {
  switch (status) {
    case Status::Identical: return "identical";
    case Status::Differs: return "differs";
    case Status::Made: return "made";
    case Status::Refused: return "refused";
    default: return "failed";
  }
}

nlohmann::json OutcomeJson(const std::string& output, const inspect::RemakeOutcome& outcome) {
  nlohmann::json out = {{"output", JsonPath(output)}, {"status", StatusWord(outcome.status)}};
  if (!outcome.error.empty()) out["error"] = outcome.error;
  if (!outcome.sha256.empty()) out["sha256"] = outcome.sha256;
  nlohmann::json differences = nlohmann::json::array();
  for (const inspect::Finding& difference : outcome.differences) {
    differences.push_back({{"field", difference.check}, {"detail", difference.detail}});
  }
  if (outcome.status == Status::Differs) out["differences"] = differences;
  return out;
}

}  // namespace

int RunMakeFrom(const MakeRequest& request) {
  const std::string output = request.variant.output;
  inspect::RemakePlan plan;
  std::string error;
  if (!ReadImageManifest(request.from, plan, error)) {
    PrintError(platform::ToUtf8(request.from), error);
    return kExitError;
  }
  inspect::RemakeOutcome outcome;
  {
    const platform::QuietStdout quiet;
    outcome = inspect::RemakeImage(plan, output);
  }
  const std::string shown = platform::ToUtf8(output);
  if (request.json) PrintJson(OutcomeJson(output, outcome));
  switch (outcome.status) {
    case Status::Identical:
    case Status::Made:
      if (!request.json) {
        platform::WriteUtf8(stdout, shown + ": " + StatusWord(outcome.status) + ", SHA-256 " +
                                        outcome.sha256 + "\n");
      }
      return kExitOk;
    case Status::Differs: {
      std::string what;
      for (const inspect::Finding& difference : outcome.differences) {
        what += (what.empty() ? "" : "; ") + difference.check + ": " + difference.detail;
      }
      PrintError(shown, "not identical to the original: " + what);
      return kExitFailed;
    }
    case Status::Refused:
      PrintError(platform::ToUtf8(request.from), outcome.error);
      return kExitError;
    default:
      PrintError(shown, outcome.error);
      return kExitFailed;
  }
}

}  // namespace cli
