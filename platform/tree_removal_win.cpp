#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/tree_removal.h"

// Reparse points (symbolic links, junctions) are removed themselves, never listed through.
namespace platform {
namespace {

bool RemoveTree(const std::string& folder);

bool RemoveListedEntry(const std::string& fullName, EntryKind kind) {
  switch (kind) {
    case EntryKind::Folder:
      return RemoveTree(fullName);
    case EntryKind::Link:
      return RemoveLink(fullName);
    case EntryKind::File:
      break;
  }
  return RemoveFile(fullName);
}

// Full names are composed in a growing string: a long entry name is never cut short into
// the name of another entry.
bool RemoveTree(const std::string& folder) {
  std::vector<FolderEntry> entries;
  if (ListFolder(folder, entries)) {
    for (const FolderEntry& entry : entries) {
      if (!RemoveListedEntry(folder + '\\' + entry.name, entry.kind)) break;
    }
  }
  if (!PathExists(folder)) return true;
  return RemoveFolder(folder);
}

}  // namespace

bool RemoveFolderTree(const std::string& folder) {
  // A link handed in as the folder goes itself; listing it would empty what it points to.
  if (IsLink(folder)) return RemoveLink(folder);
  return RemoveTree(folder);
}

}  // namespace platform
