#include "package/archiver.h"

#include <cstddef>
#include <vector>

#include "package/char_boundary.h"
#include "package/path_helpers.h"
#include "platform/file_system.h"

namespace package {
namespace {

bool IsProgramFile(const std::string& path) {
  platform::FileStatus status;
  return platform::StatPath(path, status) && !status.isFolder;
}

bool IsAbsolute(const std::string& path, const platform::TextRules& rules) {
  if (rules.separator == '/') return !path.empty() && path[0] == '/';
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;  // a share
  return path.size() >= 3 && path[1] == ':' && isSeparator(path[2]) &&
         !rules.isLeadByte(static_cast<unsigned char>(path[0]));
}

// Only absolute folders: an empty or relative PATH entry would run whatever lies in the
// current folder.
std::vector<std::string> SearchFolders(const std::string& searchPath, const platform::TextRules& rules) {
  const char listSeparator = rules.separator == '\\' ? ';' : ':';
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(listSeparator, start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string folder = searchPath.substr(start, end - start);
    if (IsAbsolute(folder, rules)) folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

std::string InFolder(const std::string& folder, const char* name, const platform::TextRules& rules) {
  const bool ends = !folder.empty() &&
                    FindLastCharAtBoundary(folder, rules.separator, rules) == folder.size() - 1;
  return ends ? folder + name : folder + rules.separator + name;
}

std::string FindOnSearchPath(const std::string& searchPath, const std::vector<const char*>& names,
                             const platform::TextRules& rules) {
  const std::vector<std::string> folders = SearchFolders(searchPath, rules);
  for (const char* name : names) {
    for (const std::string& folder : folders) {
      const std::string candidate = InFolder(folder, name, rules);
      if (IsProgramFile(candidate)) return candidate;
    }
  }
  return std::string();
}

// One thread, modification times only: see ArchiveOptions.
constexpr const char* kReproducibleSwitches[] = {"-mmt1", "-mtm=on", "-mtc=off", "-mta=off"};

}  // namespace

std::string LocateArchiver(const std::string& moduleDir, const std::string& searchPath,
                           const platform::TextRules& rules) {
  // An unknown program folder would leave a bare name, which the system looks up in the
  // folder the user happens to stand in: only PATH's absolute folders remain then.
  const bool besideKnown = IsAbsolute(moduleDir, rules);
  if (rules.separator == '\\') {
    if (!besideKnown) return FindOnSearchPath(searchPath, {"7z.exe"}, rules);
    std::string archiver = moduleDir + "7z.exe";
    ReplaceAll(archiver, "/", "\\", rules);
    return archiver;
  }
  if (besideKnown && IsProgramFile(moduleDir + "7z")) return moduleDir + "7z";
  return FindOnSearchPath(searchPath, {"7zz", "7z"}, rules);
}

platform::Command ArchiverCommand(const std::string& archiver, const std::string& archive,
                                  const std::string& sourceFolder, const ArchiveOptions& options) {
  platform::Command command;
  command.program = archiver;
  // -spd: a "*" or "?" in the source's path is part of its name, never a pattern that could
  // match nothing, or something else, and leave an empty or wrong package.
  command.arguments = {"a", "-t7z", "-spd"};
  std::string fixed;
  if (options.reproducible) {
    for (const char* option : kReproducibleSwitches) {
      command.arguments.push_back(option);
      fixed += std::string(" ") + option;
    }
  }
  command.arguments.push_back(archive);
  command.arguments.push_back(sourceFolder);
  command.commandLine =
      "\"" + archiver + "\" a -t7z" + fixed + " \"" + archive + "\" \"" + sourceFolder + "\"";
  return command;
}

}  // namespace package
