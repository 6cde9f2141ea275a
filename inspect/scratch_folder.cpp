#include "inspect/scratch_folder.h"

#include <random>

#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"

namespace inspect {

std::string JoinPath(const std::string& folder, const std::string& name) {
  const char separator = platform::NativeRules().separator;
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == separator || last == '/') return folder + name;
  return folder + separator + name;
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) package::DeleteFolderTree(path_);
}

bool ScratchFolder::Create(const std::string& parent, const std::string& prefix,
                           std::string& error) {
  std::random_device entropy;
  std::mt19937 numbers(entropy());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = JoinPath(parent, prefix + std::to_string(numbers() % 100000000u));
    if (platform::MakeFolder(candidate)) {
      path_ = candidate;
      return true;
    }
  }
  error = "cannot make a working folder in " + parent;
  return false;
}

bool ScratchFolder::CreateTemporary(const std::string& prefix, std::string& error) {
  std::string temporary;
  if (!platform::TempDirectory(temporary)) {
    error = "the system gives no temporary folder";
    return false;
  }
  return Create(temporary, prefix, error);
}

}  // namespace inspect
