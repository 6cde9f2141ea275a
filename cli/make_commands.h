#pragma once

#include <string>
#include <vector>

#include "cli/signing_commands.h"
#include "cli/variant_maker.h"

namespace cli {

// With make --from: what the original held that is to be taken out.
struct Removals {
  bool model = false;
  bool bootLogo = false;
  bool idleChannel = false;
  bool singleIpc = false;
  bool versionLogo = false;
  bool clearAll = false;

  bool Any() const { return model || bootLogo || idleChannel || singleIpc || versionLogo || clearAll; }
};

struct MakeRequest {
  Variant variant;  // one image; its name is the output's
  std::string manifest;  // a batch instead, when not empty
  std::string from;      // an image taken apart (its image.json) to make again, when not empty
  Removals remove;       // with `from`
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
// make --from: the image of an image.json, compared with the original it was taken from.
int RunMakeFrom(const MakeRequest& request);
int RunPictures(const std::vector<std::string>& files, bool json, bool strict);

}  // namespace cli
