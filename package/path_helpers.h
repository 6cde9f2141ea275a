#pragma once

#include <string>

#include "platform/text_rules.h"

namespace package {

// The folder of the running program, ending in the system's separator, so names can be
// appended directly ("7z.exe").
std::string GetModuleDir();

// Replaces every occurrence of `oldText`, left to right and without overlap; inserted text
// is never searched again. Matches start and end only at character boundaries. Returns the
// number of replacements (0 for an empty `oldText`).
int ReplaceAll(std::string& text, const std::string& oldText, const std::string& newText,
               const platform::TextRules& rules = platform::NativeRules());

// Windows rules: every "/" becomes a backslash, then each pair of adjacent backslashes
// becomes one in a single pass (three in a row give two). POSIX rules: the same single pass
// over pairs of slashes; a backslash is an ordinary file-name character there.
void NormalizePath(std::string& path, const platform::TextRules& rules = platform::NativeRules());

// Creates each missing folder along the (normalised) path, the path itself last. Failures
// are ignored: a chain that was not made shows up when writing into it fails.
void CreateFolderChain(const std::string& path);

// Deletes the folder with everything in it, depth first, stopping at the first entry that
// cannot be deleted. Links (symbolic links, junctions, other reparse points) are removed
// themselves; what they point to is never touched. Returns 1 when the folder no longer
// exists afterwards (also when it never existed), 0 when it is still there.
int DeleteFolderTree(const std::string& path);

}  // namespace package
