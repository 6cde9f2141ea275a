#include "generate/validate_selection.h"

#include <cstdint>
#include <string>

#include "generate/control_ids.h"
#include "generate/entry_exists.h"
#include "generate/trim.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"

namespace generate {
namespace {

// The recorder refuses boot logos of 128 KB or more.
constexpr std::uint64_t kBootLogoLimitBytes = 0x20000;

void ShowError(FormAccess& form, const std::string& utf8Text) {
  form.ShowMessage(utf8Text, std::string("ERROR"));
}

// The path is shown as typed, the reason right after it.
void ShowPathError(FormAccess& form, const std::string& path, const std::string& utf8Reason) {
  form.ShowMessage(platform::ToUtf8(path) + utf8Reason, std::string("ERROR"));
}

std::string TrimmedText(FormAccess& form, int editId) {
  return TrimWhiteSpace(form.GetText(editId), platform::NativeRules());
}

bool IsActive(FormAccess& form, int checkId) {
  return form.IsChecked(checkId) && form.IsEnabled(checkId);
}

// The documents carry GBK and the save dialog shows the name: both take it as typed, not
// from its system-code-page form, which lacks Chinese on a system of another language.
bool ReadModelAsTyped(FormAccess& form, OemSelection& selection) {
  const std::string typed =
      TrimWhiteSpace(form.GetTextUtf8(ids::kModelEdit), platform::PosixUtf8Rules());
  std::string gbk;
  if (!platform::Utf8ToGbk(typed, gbk)) {
    ShowError(form, "定制型号中有GBK编码无法表示的字符，请重新输入!");
    return false;
  }
  selection.modelUtf8 = typed;
  selection.modelGbk = gbk;
  return true;
}

bool ReadModel(FormAccess& form, OemSelection& selection) {
  selection.model = TrimmedText(form, ids::kModelEdit);
  // Only the tick matters here: a ticked box that clear-all has disabled still complains.
  if (form.IsChecked(ids::kModelCheck) && selection.model.empty()) {
    ShowError(form, "定制型号为空，请重新输入，或者不要选择定制型号!");
    return false;
  }
  selection.useModel = 0;
  if (!IsActive(form, ids::kModelCheck) || selection.model.empty()) return true;
  if (!ReadModelAsTyped(form, selection)) return false;
  selection.useModel = 1;
  return true;
}

bool ExistsOrComplain(FormAccess& form, const std::string& path) {
  if (EntryExists(path)) return true;
  ShowPathError(form, path, "文件不存在，请重新选择有效文件!");
  return false;
}

bool ReadBootLogo(FormAccess& form, OemSelection& selection) {
  selection.useBootLogo = 0;
  selection.bootLogoPath = TrimmedText(form, ids::kBootLogoEdit);
  if (!IsActive(form, ids::kBootLogoCheck)) return true;
  if (!ExistsOrComplain(form, selection.bootLogoPath)) return false;
  // An entry whose status cannot be read is let through; the image writer will find out.
  platform::FileStatus status;
  if (platform::StatPath(selection.bootLogoPath, status) && status.size >= kBootLogoLimitBytes) {
    ShowPathError(form, selection.bootLogoPath, "文件太大了，请保持图片大小在128KB以下");
    return false;
  }
  selection.useBootLogo = 1;
  return true;
}

bool ReadPicture(FormAccess& form, int checkId, int editId, int& use, std::string& path) {
  use = 0;
  path = TrimmedText(form, editId);
  if (!IsActive(form, checkId)) return true;
  if (!ExistsOrComplain(form, path)) return false;
  use = 1;
  return true;
}

}  // namespace

bool ValidateSelection(FormAccess& form, OemSelection& selection) {
  return ReadModel(form, selection) && ReadBootLogo(form, selection) &&
         ReadPicture(form, ids::kIdleChannelCheck, ids::kIdleChannelEdit, selection.useIdleChannel,
                     selection.idleChannelPath) &&
         ReadPicture(form, ids::kSingleIpcCheck, ids::kSingleIpcEdit, selection.useSingleIpc,
                     selection.singleIpcPath) &&
         ReadPicture(form, ids::kVersionLogoCheck, ids::kVersionLogoEdit, selection.useVersionLogo,
                     selection.versionLogoPath);
}

}  // namespace generate
