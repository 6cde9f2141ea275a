#pragma once

#include <functional>
#include <optional>
#include <string>

#include "generate/package_steps.h"
#include "platform/clock.h"

namespace generate {

// What to change in the package of an image taken apart; everything else in it stays as it
// was. A picture or the model is replaced when given and taken out when dropped.
struct PackageChanges {
  std::optional<std::string> modelGbk;
  bool dropModel = false;
  std::optional<std::string> idleChannel;  // picture files, in the system code page
  std::optional<std::string> singleIpc;
  std::optional<std::string> versionLogo;
  bool dropIdleChannel = false;
  bool dropSingleIpc = false;
  bool dropVersionLogo = false;
  std::optional<bool> clearAll;

  bool Any() const;
};

// Unpacks the 7z archive `archive` into the existing, empty folder `folder`; false with the
// reason in `error`. The package's entries all lie under cust/.
using PackageUnpacker =
    std::function<bool(const std::string& archive, const std::string& folder, std::string& error)>;

struct RepackOutcome {
  bool ok = false;
  std::string error;          // why not, in UTF-8
  std::string archive;        // the new archive, inside `workingFolder`
  std::string workingFolder;  // the caller removes it (package::DeleteFolderTree)
};

// A new package archive made from `source` (a 7z archive, or with `sourceIsFolder` a package
// folder as extract --unpack leaves it) with `changes` made in it: documents written as the
// workflow writes them, pictures copied in under the workflow's names, then packed with the
// workflow's archiver command and held to its size limit. A picture that cannot be copied
// stops it.
RepackOutcome RepackPackage(const std::string& source, bool sourceIsFolder,
                            const PackageChanges& changes, const PackageUnpacker& unpack,
                            platform::Clock& clock, const MakeOptions& options,
                            const package::ArchiverRun& archiver = package::DefaultArchiver());

}  // namespace generate
