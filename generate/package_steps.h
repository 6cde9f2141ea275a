#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "generate/notice.h"
#include "generate/oem_selection.h"
#include "generate/run_paths.h"
#include "package/archive_builder.h"
#include "platform/clock.h"
#include "platform/text_rules.h"

// The steps of making an image, shared by the dialog and the command line. Each step says
// what happened instead of showing it; the dialog turns that into its boxes and pauses, the
// command line into messages on standard error and an exit code.
namespace generate {

// What one step did: whether the run goes on and, when there is something to say, what.
// A step may fail without a notice where the dialog says nothing.
struct StepResult {
  bool ok = true;
  std::optional<Notice> notice;
};

// How the package is staged and packed. Reproducible: every staged entry carries the moment
// `epochSeconds` (seconds since 1970 UTC) and fixed attributes, and the archive is packed
// with options that take nothing from the moment or the machine.
struct MakeOptions {
  bool reproducible = false;
  std::int64_t epochSeconds = 0;
};

// The temporary directory, plainly spelt and ending in the separator. Nothing is made on
// disk yet.
StepResult FindTempDirectory(const platform::TextRules& rules, std::string& tempDir);

// The image writer empties its output before it reads the boot logo: an output that is the
// logo itself would destroy the operator's picture and give a corrupt image.
StepResult CheckOutputIsNotBootLogo(const std::string& output, const OemSelection& selection);

// The run's names, in a working folder made for this run alone: another run started in the
// same second, in this process or another, gets a folder of its own. Fails silently when no
// folder can be made, as when the package cannot be written.
StepResult MakeWorkingFolder(const std::string& tempDir, const std::string& stamp,
                             const platform::TextRules& rules, RunPaths& paths);

// Writes the documents and copies the chosen pictures into the package folder. Fails
// silently when the documents cannot be written; a chosen picture that cannot be copied
// fails the step with a notice naming it.
StepResult StagePackage(const RunPaths& paths, const OemSelection& selection, int clearAll,
                        const MakeOptions& options);

// Packs the package folder into the run's archive and checks it is small enough for a
// recorder. `clock` gives the archive builder's pauses.
StepResult PackArchive(const RunPaths& paths, platform::Clock& clock, const MakeOptions& options,
                       const package::ArchiverRun& archiver = package::DefaultArchiver());

// The boot logo the writer gets: a path left in the edit of an unticked boot logo must
// never reach it.
std::string BootLogoToWrite(const OemSelection& selection);

// The section flags of an image with or without a boot logo.
std::uint32_t SectionFlags(const std::string& bootLogo);

// Writes the image from the run's archive and the boot logo (empty: none). Returns the
// writer's result, 0 on success, and sets `told` to the operator's box for it.
int WriteImageFile(const RunPaths& paths, const std::string& bootLogo, const std::string& output,
                   Notice& told);

// Reads the file at `output` back as an image; a failure carries the run time's text for the
// error number the checker left.
StepResult ReadImageBack(const std::string& output);

}  // namespace generate
