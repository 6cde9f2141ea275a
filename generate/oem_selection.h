#pragma once

#include <string>

namespace generate {

// The operator's validated choices for one Generate run. The workflow starts it with every
// flag 0 and every text empty; validation fills it in field order. Every text is the trimmed
// text of its edit whether or not its flag is set; a text whose flag is 0 may name nothing.
struct OemSelection {
  int useModel = 0;
  std::string model;
  // The model as typed, trimmed: in UTF-8 for the operator's eyes and in GBK for the
  // documents. Set only when useModel is 1.
  std::string modelUtf8;
  std::string modelGbk;
  int useBootLogo = 0;
  std::string bootLogoPath;
  int useIdleChannel = 0;
  std::string idleChannelPath;
  int useSingleIpc = 0;
  std::string singleIpcPath;
  int useVersionLogo = 0;
  std::string versionLogoPath;
};

}  // namespace generate
