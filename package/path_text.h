#pragma once

#include <string>
#include <vector>

#include "platform/text_rules.h"

namespace package {

// The folder part of a program's full file name: the drive and the directory up to and
// including the last separator ("D:\Tools\tool.exe" gives "D:\Tools\").
std::string FolderOfFile(const std::string& fileName, const platform::TextRules& rules);

// The names CreateFolderChain tries, in order: the part before each separator of the
// normalised path, then the whole path. On Windows a path that starts with a backslash is
// tried only whole; on POSIX a leading slash names the root, which is never created.
std::vector<std::string> FolderChainSteps(const std::string& path, const platform::TextRules& rules);

}  // namespace package
