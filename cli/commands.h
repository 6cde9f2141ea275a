#pragma once

#include <string>
#include <vector>

namespace cli {

// Each returns the program's exit status.
int RunInfo(const std::string& image, bool json);
int RunVerify(const std::vector<std::string>& images, bool json);

struct ExtractRequest {
  std::string image;
  std::string folder;
  bool unpack = false;
  bool force = false;
};
int RunExtract(const ExtractRequest& request);

// One report page per image in `folder`, and an index when there are several.
int RunReport(const std::vector<std::string>& images, const std::string& folder);

}  // namespace cli
