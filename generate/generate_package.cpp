#include "generate/generate_package.h"

#include <optional>
#include <string>

#include "generate/choices.h"
#include "generate/control_ids.h"
#include "generate/notice.h"
#include "generate/oem_selection.h"
#include "generate/offered_name.h"
#include "generate/package_steps.h"
#include "generate/run_paths.h"
#include "generate/validate_selection.h"
#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"

namespace generate {
namespace {

// True when the step went on; otherwise tells the operator what it has to say.
bool Shown(FormAccess& form, const StepResult& result) {
  if (result.notice) ShowNotice(form, *result.notice);
  return result.ok;
}

// The output path the operator chose; nothing when cancelled or refused.
std::optional<std::string> ChooseOutput(FormAccess& form, const OemSelection& selection) {
  std::optional<std::string> chosen =
      form.ChooseSaveFile(" 固件(*.bin)|*.bin||", OfferedFileName(selection));
  if (!chosen) return std::nullopt;
  if (chosen->empty()) {
    form.ShowAppMessage("请设置固件存储路径！");
    return std::nullopt;
  }
  if (!Shown(form, CheckOutputIsNotBootLogo(*chosen, selection))) return std::nullopt;
  return chosen;
}

// The Generate button stays disabled until the operator has seen the writer's result.
void WriteImage(FormAccess& form, const RunPaths& paths, const std::string& bootLogo,
                const std::string& output) {
  form.SetEnabled(ids::kGenerateButton, false);
  Notice told;
  WriteImageFile(paths, bootLogo, output, told);
  ShowNotice(form, told);
  form.SetEnabled(ids::kGenerateButton, true);
}

}  // namespace

void GeneratePackage(FormAccess& form, platform::Clock& clock) {
  const platform::TextRules rules = platform::NativeRules();
  std::string tempDir;
  if (!Shown(form, FindTempDirectory(rules, tempDir))) return;
  const std::string stamp = TimeStamp(clock.Now());

  OemSelection selection;
  if (!ValidateSelection(form, selection)) return;
  const int clearAll = form.IsChecked(ids::kClearAllCheck) ? 1 : 0;
  const std::optional<std::string> output = ChooseOutput(form, selection);
  if (!output) return;

  RunPaths paths;
  if (!Shown(form, MakeWorkingFolder(tempDir, stamp, rules, paths))) return;
  const MakeOptions asToday;
  if (!Shown(form, StagePackage(paths, selection, clearAll, asToday))) return;
  if (!Shown(form, PackArchive(paths, clock, asToday))) return;
  // Without a known program folder there is nowhere safe to leave the copy.
  if (!paths.archiveCopy.empty()) platform::CopyFileOver(paths.archive, paths.archiveCopy);

  WriteImage(form, paths, BootLogoToWrite(selection), *output);
  // Whatever the writer reported, the file at the output path is read back.
  if (!Shown(form, ReadImageBack(*output))) return;  // the working folder stays for inspection
  package::DeleteFolderTree(paths.workingFolder);
}

}  // namespace generate
