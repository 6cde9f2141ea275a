#include "generate/make_image.h"

#include "generate/validate_selection.h"
#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"

namespace generate {
namespace {

MakeOutcome Refused(MakeOutcome outcome, const std::string& error) {
  outcome.ok = false;
  outcome.error = error;
  return outcome;
}

std::string Why(const StepResult& result, const char* utf8Otherwise) {
  return result.notice ? result.notice->text : std::string(utf8Otherwise);
}

}  // namespace

MakeOutcome MakeImage(const MakeRequest& request, platform::Clock& clock,
                      const package::ArchiverRun& archiver) {
  MakeOutcome outcome;
  const platform::TextRules rules = platform::NativeRules();
  std::string tempDir;
  const StepResult temp = FindTempDirectory(rules, tempDir);
  if (!temp.ok) return Refused(outcome, Why(temp, "no temporary directory"));
  const std::string stamp = TimeStamp(clock.Now());

  if (std::optional<Notice> invalid = CheckChoices(request.choices, outcome.selection)) {
    return Refused(outcome, invalid->text);
  }
  for (const std::string* output : {&request.output, &request.finalOutput}) {
    if (output->empty()) continue;
    const StepResult distinct = CheckOutputIsNotBootLogo(*output, outcome.selection);
    if (!distinct.ok) return Refused(outcome, Why(distinct, ""));
  }

  RunPaths paths;
  const StepResult folder = MakeWorkingFolder(tempDir, stamp, rules, paths);
  if (!folder.ok) return Refused(outcome, Why(folder, "cannot make a working folder"));
  const int clearAll = request.choices.clearAll ? 1 : 0;
  StepResult step = StagePackage(paths, outcome.selection, clearAll, request.options);
  if (!step.ok) {
    package::DeleteFolderTree(paths.workingFolder);
    return Refused(outcome, Why(step, "cannot write the package"));
  }
  step = PackArchive(paths, clock, request.options, archiver);
  if (!step.ok) {
    package::DeleteFolderTree(paths.workingFolder);
    return Refused(outcome, Why(step, "cannot pack the package"));
  }
  outcome.bootLogo = BootLogoToWrite(outcome.selection);
  Notice told;
  const int written = WriteImageFile(paths, outcome.bootLogo, request.output, told);
  package::DeleteFolderTree(paths.workingFolder);
  if (written != 0) {
    platform::RemoveFile(request.output);
    return Refused(outcome, told.text);
  }
  step = ReadImageBack(request.output);
  if (!step.ok) {
    platform::RemoveFile(request.output);
    return Refused(outcome, Why(step, "the image does not read back"));
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace generate
