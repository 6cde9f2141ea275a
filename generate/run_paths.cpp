#include "generate/run_paths.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "generate/entry_exists.h"
#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/unique_name.h"
#include "package/package_layout.h"

namespace generate {
namespace {

using package::kArchiveName;
using package::kCurrentConfigName;
using package::kPackageFolderName;

constexpr std::size_t kStampChars = 14;
constexpr std::size_t Chars(const char* text) {
  std::size_t count = 0;
  while (text[count] != '\0') ++count;
  return count;
}

// What the longest path of a run adds to the temporary directory: the working folder's name
// ("<stamp>-" and its suffix), a separator, the package folder, a separator and the longest
// file name (a copy's temporary name is shorter). The archive builder's own folder and the
// archive in the working folder are shorter too.
constexpr std::size_t kLongestRunSuffix = kStampChars + 1 + platform::kUniqueSuffixChars + 1 +
                                          Chars(kPackageFolderName) + 1 + Chars(kCurrentConfigName);
static_assert(platform::kCopyTempNameChars <= Chars(kCurrentConfigName),
              "a picture's temporary copy must not be the longest path of a run");

bool IsSeparator(char byte, const platform::TextRules& rules) {
  return byte == rules.separator || (rules.separator == '\\' && byte == '/');
}

}  // namespace

std::string TimeStamp(const platform::LocalTime& time) {
  char text[80];  // room for any int in every field
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

bool EndsWithSeparator(const std::string& path, const platform::TextRules& rules) {
  bool lastIsSeparator = false;
  for (std::size_t at = 0; at < path.size();) {
    const auto byte = static_cast<unsigned char>(path[at]);
    const std::size_t length = rules.isLeadByte(byte) && at + 1 < path.size() ? 2 : 1;
    lastIsSeparator = length == 1 && path[at] == rules.separator;
    at += length;
  }
  return lastIsSeparator;
}

std::string CleanFolderPath(const std::string& folder, const platform::TextRules& rules) {
  std::vector<std::string> steps;
  std::string step;
  std::size_t leading = 0;  // separators before the first step
  bool started = false;
  for (std::size_t at = 0; at < folder.size();) {
    const auto byte = static_cast<unsigned char>(folder[at]);
    const std::size_t length = rules.isLeadByte(byte) && at + 1 < folder.size() ? 2 : 1;
    if (length == 1 && IsSeparator(folder[at], rules)) {
      if (!started) ++leading;
      if (!step.empty() && step != ".") steps.push_back(step);
      step.clear();
    } else {
      started = true;
      step.append(folder, at, length);
    }
    at += length;
  }
  if (!step.empty() && step != ".") steps.push_back(step);

  const std::string separator(1, rules.separator);
  std::string clean;
  if (leading > 0) clean = separator;
  if (leading > 1 && rules.separator == '\\') clean += separator;
  for (const std::string& kept : steps) clean += kept + separator;
  if (clean.empty() && !folder.empty()) clean = "." + separator;
  return clean;
}

std::string WorkingFolderPrefix(const std::string& stamp) { return stamp + "-"; }

bool RunPathsFit(const std::string& tempDir) {
  return tempDir.size() + kLongestRunSuffix < kPathBufferChars;
}

RunPaths ComposeRunPaths(const std::string& workingFolder, const std::string& programFolder,
                         const platform::TextRules& rules) {
  const std::string separator(1, rules.separator);
  RunPaths paths;
  paths.workingFolder = workingFolder;
  paths.normalizedWorkingFolder = workingFolder;
  package::NormalizePath(paths.normalizedWorkingFolder, rules);
  paths.packageFolder = paths.workingFolder + kPackageFolderName;
  paths.currentConfig = paths.packageFolder + separator + kCurrentConfigName;
  paths.specificConfig = paths.packageFolder + separator + package::kSpecificConfigName;
  paths.idleChannelPicture = paths.packageFolder + "/" + package::kIdleChannelName;
  paths.singleIpcPicture = paths.packageFolder + "/" + package::kSingleIpcName;
  paths.versionLogoPicture = paths.packageFolder + "/" + package::kVersionLogoName;
  paths.archive = paths.normalizedWorkingFolder + kArchiveName;
  // Formed directly, never by rewriting the archive's path: no spelling of the working
  // folder can make the copy's path name the archive itself.
  if (!programFolder.empty()) paths.archiveCopy = programFolder + kArchiveName;
  return paths;
}

}  // namespace generate
