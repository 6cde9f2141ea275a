#include <cstddef>
#include <string>

#include "package/char_boundary.h"
#include "package/path_helpers.h"
#include "platform/tree_removal.h"

namespace package {

int DeleteFolderTree(const std::string& path) {
  const platform::TextRules rules = platform::NativeRules();
  std::string folder = path;
  NormalizePath(folder, rules);
  // Only a separator at a character boundary: a final byte 0x5C may be the second byte of
  // a double-byte character.
  const std::size_t last = FindLastCharAtBoundary(folder, rules.separator, rules);
  if (last != std::string::npos && last + 1 == folder.size()) folder.pop_back();
  return platform::RemoveFolderTree(folder) ? 1 : 0;
}

}  // namespace package
