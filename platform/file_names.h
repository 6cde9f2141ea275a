#pragma once

#include <string>

namespace platform {

// How a file system takes the file names it is given. Pure logic takes these as a parameter
// so one table of cases runs on both builds.
struct FileNameRules {
  // Windows: names compare without regard to case, a trailing dot or space is dropped, the
  // device names (CON, NUL, COM1, ...) lead to devices whatever their extension, and control
  // characters and <>:"/\|?* are refused.
  bool windows = false;
  // A UTF-8 name as it comes back after the trip through the system's narrow code page: a
  // character the code page lacks comes back as a look-alike ("best fit") or as "?".
  std::string (*throughCodePage)(const std::string& utf8) = nullptr;
};

FileNameRules WindowsFileNameRules(std::string (*throughCodePage)(const std::string& utf8));
FileNameRules PosixFileNameRules();
// The running system's rules, its own code page included.
FileNameRules NativeFileNameRules();

// Why the system would not keep the plain file name `utf8` (no folder part) as it is
// written, in English; empty when it would. A name the system changes could land on the
// file of another name.
std::string FileNameProblem(const std::string& utf8, const FileNameRules& rules);

// The form in which the system compares names that FileNameProblem accepts: two such names
// with the same key are one file. (Only ASCII letters are folded on Windows; the names are
// also compared on disk, where the file system folds the rest.)
std::string FileNameKey(const std::string& utf8, const FileNameRules& rules);

}  // namespace platform
