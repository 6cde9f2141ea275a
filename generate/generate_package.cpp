#include "generate/generate_package.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "generate/archive_limit.h"
#include "generate/control_ids.h"
#include "generate/oem_selection.h"
#include "generate/offered_name.h"
#include "generate/run_paths.h"
#include "generate/validate_selection.h"
#include "image/image_checker.h"
#include "image/image_header.h"
#include "image/image_writer.h"
#include "package/archive_builder.h"
#include "package/config_documents.h"
#include "package/path_helpers.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/same_file.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"

namespace generate {
namespace {

void ShowError(FormAccess& form, const std::string& utf8Text) {
  form.ShowMessage(utf8Text, std::string("ERROR"));
}

// The temporary directory, plainly spelt and ending in the separator; nothing after telling
// the operator. Nothing is made on disk yet.
std::optional<std::string> FindTempDirectory(FormAccess& form, const platform::TextRules& rules) {
  std::string tempDir;
  const bool found = platform::TempDirectory(tempDir);
  if (found) tempDir = CleanFolderPath(tempDir, rules);
  // A directory too long to hold every path of the run is as unusable as none at all.
  if (!found || !RunPathsFit(tempDir)) {
    ShowError(form, "获取临时目录失败");
    return std::nullopt;
  }
  return tempDir;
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
  // The image writer empties its output before it reads the boot logo: an output that is the
  // logo itself would destroy the operator's picture and give a corrupt image.
  if (selection.useBootLogo == 1 && platform::SameFile(*chosen, selection.bootLogoPath)) {
    ShowError(form, "输出文件不能是启动logo文件本身，请选择其他保存路径。");
    return std::nullopt;
  }
  return chosen;
}

// A failed copy leaves that picture out of the package; nothing is said about it.
void CopyPictures(const RunPaths& paths, const OemSelection& selection) {
  if (selection.useIdleChannel == 1) {
    platform::CopyFileOver(selection.idleChannelPath, paths.idleChannelPicture);
  }
  if (selection.useSingleIpc == 1) {
    platform::CopyFileOver(selection.singleIpcPath, paths.singleIpcPicture);
  }
  if (selection.useVersionLogo == 1) {
    platform::CopyFileOver(selection.versionLogoPath, paths.versionLogoPicture);
  }
}

// The run's names, in a working folder made for this run alone: another run started in the
// same second, in this process or another, gets a folder of its own. Nothing when no folder
// can be made; nothing is shown then, as when the package cannot be written.
std::optional<RunPaths> MakeWorkingFolder(const std::string& tempDir, const std::string& stamp,
                                          const platform::TextRules& rules) {
  std::string made;
  if (!platform::MakeUniqueFolder(tempDir, WorkingFolderPrefix(stamp), made)) return std::nullopt;
  return ComposeRunPaths(made + rules.separator, package::GetModuleDir(), rules);
}

// False when the package cannot be made; nothing is shown then.
bool FillPackageFolder(const RunPaths& paths, const OemSelection& selection, int clearAll) {
  package::CreateFolderChain(paths.packageFolder);
  if (package::WriteCurrentConfig(paths.currentConfig, clearAll) == 0) return false;
  if (selection.useModel == 1) {
    package::WriteGbkSpecificConfig(1, paths.specificConfig, selection.modelGbk);
  }
  CopyPictures(paths, selection);
  return true;
}

// True when the archive was made and is small enough for a recorder.
bool PackArchive(FormAccess& form, const RunPaths& paths, platform::Clock& clock) {
  if (package::BuildArchive(form, paths.packageFolder, paths.normalizedWorkingFolder, "cust",
                            clock) == 0) {
    return false;  // the builder has said why
  }
  platform::FileStatus status;
  if (!platform::StatPath(paths.archive, status)) {
    ShowError(form, "生成定制压缩文件失败。");
    return false;
  }
  if (!ArchiveFits(status.size)) {
    form.ShowMessage(ArchiveTooBigMessage(status.size), std::string("ERROR"));
    return false;
  }
  return true;
}

std::uint32_t SectionFlags(const std::string& bootLogo) {
  return bootLogo.empty() ? image::SECTION_TGZ : (image::SECTION_TGZ | image::SECTION_LOGO);
}

// The Generate button stays disabled until the operator has seen the writer's result.
void WriteImage(FormAccess& form, const RunPaths& paths, const std::string& bootLogo,
                const std::string& output) {
  form.SetEnabled(ids::kGenerateButton, false);
  const int written = image::write_firmware_image(nullptr, nullptr, nullptr, paths.archive.c_str(),
                                                  nullptr, bootLogo.c_str(), nullptr, nullptr,
                                                  output.c_str(), SectionFlags(bootLogo));
  form.ShowAppMessage(written == 0 ? "固件生成成功！" : "固件生成失败！");
  form.SetEnabled(ids::kGenerateButton, true);
}

// Whatever the writer reported, the file at the output path is read back; a failure is shown
// with the run time's text for the error number the checker left.
bool ImageReadsBack(FormAccess& form, const std::string& output) {
  image::ImageHeader header{};
  std::uint32_t total = 0;
  std::uint32_t kernel = 0;
  std::uint32_t rootfs = 0;
  std::uint32_t uboot = 0;
  std::uint32_t tgz = 0;
  std::uint32_t oem = 0;
  std::uint32_t logo = 0;
  const int checked = image::check_firmware_image(output.c_str(), &header, &total, &kernel, &rootfs,
                                                  &uboot, &tgz, &oem, &logo);
  const int error = errno;
  if (checked == 0) return true;
  form.ShowMessage("check firmware " + platform::ToUtf8(output) + " fail(" +
                       platform::ToUtf8(std::strerror(error)) + ")\n",
                   std::nullopt);
  return false;
}

}  // namespace

void GeneratePackage(FormAccess& form, platform::Clock& clock) {
  const platform::TextRules rules = platform::NativeRules();
  const std::optional<std::string> tempDir = FindTempDirectory(form, rules);
  if (!tempDir) return;
  const std::string stamp = TimeStamp(clock.Now());

  OemSelection selection;
  if (!ValidateSelection(form, selection)) return;
  const int clearAll = form.IsChecked(ids::kClearAllCheck) ? 1 : 0;
  const std::optional<std::string> output = ChooseOutput(form, selection);
  if (!output) return;

  const std::optional<RunPaths> made = MakeWorkingFolder(*tempDir, stamp, rules);
  if (!made) return;
  const RunPaths& paths = *made;
  if (!FillPackageFolder(paths, selection, clearAll)) return;
  // A path left in the edit of an unticked boot logo must never reach the writer.
  const std::string bootLogo = selection.useBootLogo == 1 ? selection.bootLogoPath : std::string();
  if (!PackArchive(form, paths, clock)) return;
  // Without a known program folder there is nowhere safe to leave the copy.
  if (!paths.archiveCopy.empty()) platform::CopyFileOver(paths.archive, paths.archiveCopy);

  WriteImage(form, paths, bootLogo, *output);
  if (!ImageReadsBack(form, *output)) return;  // the working folder stays for inspection
  package::DeleteFolderTree(paths.workingFolder);
}

}  // namespace generate
