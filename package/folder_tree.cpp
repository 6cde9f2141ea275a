#include <cstddef>
#include <string>
#include <vector>

#include "package/char_boundary.h"
#include "package/path_helpers.h"
#include "platform/file_system.h"

namespace package {
namespace {

bool DeleteEntry(const std::string& fullName, platform::EntryKind kind, char separator);

// `folder` is normalised and has no trailing separator. Full names are composed in a
// growing string: a long entry name is never cut short into the name of another entry.
int DeleteTree(const std::string& folder, char separator) {
  std::vector<platform::FolderEntry> entries;
  if (platform::ListFolder(folder, entries)) {
    for (const platform::FolderEntry& entry : entries) {
      if (!DeleteEntry(folder + separator + entry.name, entry.kind, separator)) break;
    }
  }
  if (!platform::PathExists(folder)) return 1;
  return platform::RemoveFolder(folder) ? 1 : 0;
}

bool DeleteEntry(const std::string& fullName, platform::EntryKind kind, char separator) {
  switch (kind) {
    case platform::EntryKind::Folder:
      return DeleteTree(fullName, separator) == 1;
    case platform::EntryKind::Link:
      // Never descend through a link: what it points to lies outside the tree.
      return platform::RemoveLink(fullName);
    case platform::EntryKind::File:
      break;
  }
  return platform::RemoveFile(fullName);
}

}  // namespace

int DeleteFolderTree(const std::string& path) {
  const platform::TextRules rules = platform::NativeRules();
  std::string folder = path;
  NormalizePath(folder, rules);
  // Only a separator at a character boundary: a final byte 0x5C may be the second byte of
  // a double-byte character.
  const std::size_t last = FindLastCharAtBoundary(folder, rules.separator, rules);
  if (last != std::string::npos && last + 1 == folder.size()) folder.pop_back();
  // A link handed in as the folder goes itself; listing it would empty what it points to.
  if (platform::IsLink(folder)) return platform::RemoveLink(folder) ? 1 : 0;
  return DeleteTree(folder, rules.separator);
}

}  // namespace package
