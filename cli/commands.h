#pragma once

#include <string>
#include <vector>

#include "signing/minisign_format.h"

namespace cli {

// Each returns the program's exit status.
int RunInfo(const std::string& image, bool json);
// With `key`, each image's signature (IMAGE.minisig) by that key is required too.
int RunVerify(const std::vector<std::string>& images, bool json, const signing::PublicKey* key);

struct ExtractRequest {
  std::string image;
  std::string folder;
  bool unpack = false;
  bool force = false;
};
int RunExtract(const ExtractRequest& request);

// One report page per image in `folder`, and an index when there are several.
int RunReport(const std::vector<std::string>& images, const std::string& folder);

struct DiffRequest {
  std::string oldImage;
  std::string newImage;
  bool json = false;
  std::string htmlFile;  // empty: no page
};
// 0 when the images have the same content, 1 when they differ, 2 for trouble, as diff(1).
int RunDiff(const DiffRequest& request);

}  // namespace cli
