#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/header_description.h"
#include "inspect/header_view.h"

namespace cli {

int RunInfo(const std::string& image, bool json) {
  inspect::HeaderView view;
  std::string error;
  if (!inspect::ReadHeader(image, view, error)) {
    PrintError(image, error);
    return kExitError;
  }
  if (json) {
    PrintJson(HeaderJson(image, view));
  } else {
    PrintOut(HeaderTable(image, view));
  }
  return kExitOk;
}

}  // namespace cli
