#include "package/archiver.h"

#include <cstddef>
#include <vector>

#include "package/path_helpers.h"
#include "platform/file_system.h"

namespace package {
namespace {

bool IsProgramFile(const std::string& path) {
  platform::FileStatus status;
  return platform::StatPath(path, status) && !status.isFolder;
}

// Only absolute folders: an empty or relative PATH entry would run whatever lies in the
// current folder.
std::vector<std::string> SearchFolders(const std::string& searchPath) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string folder = searchPath.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

std::string FindOnSearchPath(const std::string& searchPath) {
  const std::vector<std::string> folders = SearchFolders(searchPath);
  for (const char* name : {"7zz", "7z"}) {
    for (const std::string& folder : folders) {
      const std::string candidate = folder + "/" + name;
      if (IsProgramFile(candidate)) return candidate;
    }
  }
  return std::string();
}

}  // namespace

std::string LocateArchiver(const std::string& moduleDir, const std::string& searchPath,
                           const platform::TextRules& rules) {
  if (rules.separator == '\\') {
    std::string archiver = moduleDir + "7z.exe";
    ReplaceAll(archiver, "/", "\\", rules);
    return archiver;
  }
  const std::string beside = moduleDir + "7z";
  if (IsProgramFile(beside)) return beside;
  return FindOnSearchPath(searchPath);
}

platform::Command ArchiverCommand(const std::string& archiver, const std::string& archive,
                                  const std::string& sourceFolder) {
  platform::Command command;
  command.program = archiver;
  command.arguments = {"a", "-t7z", archive, sourceFolder};
  command.commandLine = "\"" + archiver + "\" a -t7z \"" + archive + "\" \"" + sourceFolder + "\"";
  return command;
}

}  // namespace package
