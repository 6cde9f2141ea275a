#pragma once

#include <string>
#include <vector>

#include "cli/signing_commands.h"
#include "cli/variant_maker.h"

namespace cli {

struct MakeRequest {
  Variant variant;  // one image; its name is the output's
  std::string manifest;  // a batch instead, when not empty
  std::string outputFolder;
  std::string reportFolder;  // a batch's report pages, when not empty
  unsigned jobs = 1;
  bool strict = false;
  bool reproducible = false;
  bool json = false;
  std::string signingKey;  // sign each image made with this secret key, when not empty
  PassphraseSource passphrase;
};

// Each returns the program's exit status: 0 when everything was made (or passed), 1 when
// something failed, 2 for a usage error.
int RunMake(const MakeRequest& request);
int RunPictures(const std::vector<std::string>& files, bool json, bool strict);

}  // namespace cli
