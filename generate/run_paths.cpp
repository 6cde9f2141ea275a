#include "generate/run_paths.h"

#include <cstddef>
#include <cstdio>

#include "generate/entry_exists.h"
#include "package/path_helpers.h"

namespace generate {
namespace {

// "/" + 14-digit stamp + "/".
constexpr std::size_t kWorkingSuffixChars = 16;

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

bool WorkingFolderFits(const std::string& tempDir) {
  return tempDir.size() + kWorkingSuffixChars < kPathBufferChars;
}

RunPaths ComposeRunPaths(const std::string& tempDir, const std::string& stamp,
                         const std::string& programFolder, const platform::TextRules& rules) {
  const std::string separator(1, rules.separator);
  RunPaths paths;
  paths.workingFolder = tempDir + "/" + stamp + "/";
  paths.normalizedWorkingFolder = paths.workingFolder;
  package::NormalizePath(paths.normalizedWorkingFolder, rules);
  paths.packageFolder = paths.workingFolder + "cust";
  paths.currentConfig = paths.packageFolder + separator + "currentconfig.xml";
  paths.specificConfig = paths.packageFolder + separator + "specific.xml";
  paths.idleChannelPicture = paths.packageFolder + "/idle_channel.bmp";
  paths.singleIpcPicture = paths.packageFolder + "/singleipc.bmp";
  paths.versionLogoPicture = paths.packageFolder + "/versionlogo.bmp";
  paths.archive = paths.normalizedWorkingFolder + separator + "cust" + ".7z";
  package::NormalizePath(paths.archive, rules);
  paths.archiveCopy = paths.archive;
  package::ReplaceAll(paths.archiveCopy, paths.normalizedWorkingFolder, programFolder, rules);
  return paths;
}

}  // namespace generate
