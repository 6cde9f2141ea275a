#pragma once

#include <string>

#include "generate/choices.h"
#include "generate/oem_selection.h"
#include "generate/package_steps.h"
#include "platform/clock.h"

namespace generate {

// One image made without the dialog: the same choices, steps and package as Generate, no
// boxes and no pauses.
struct MakeRequest {
  Choices choices;
  // Where the image is written. The caller names a file of its own and moves it into place.
  std::string output;
  // The final name the image is meant for, when not `output`: the boot logo is compared
  // with it too.
  std::string finalOutput;
  MakeOptions options;
};

struct MakeOutcome {
  bool ok = false;
  // Why not, in UTF-8.
  std::string error;
  // The choices as validated.
  OemSelection selection;
  // What the writer was given as the boot logo (empty: none) and its flags.
  std::string bootLogo;
};

// Validates the choices as the dialog does (a model name GBK cannot hold is refused: the
// documents could not carry it), stages and packs the package, writes the image to
// `request.output` and reads it back. The working folder is removed whatever happens; a
// failure after the image was begun removes `request.output` too.
MakeOutcome MakeImage(const MakeRequest& request, platform::Clock& clock,
                      const package::ArchiverRun& archiver = package::DefaultArchiver());

}  // namespace generate
