#pragma once

#include <string>

#include "platform/text_rules.h"

namespace inspect {

// `folder` and `name` joined by the rules' separator, none added after one already there: a
// slash, or the separator as a character of its own, never as the second byte of a
// double-byte character.
std::string JoinPath(const std::string& folder, const std::string& name,
                     const platform::TextRules& rules = platform::NativeRules());

// A new folder of this process's own, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes a new private folder named `prefix` and a unique suffix inside `parent`, which must
  // exist. False, with the reason in `error`, when none can be made.
  bool Create(const std::string& parent, const std::string& prefix, std::string& error);
  // The same in the tool's own temporary folder, made first when it is missing.
  bool CreateTemporary(const std::string& prefix, std::string& error);
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return JoinPath(path_, name); }

 private:
  std::string path_;
};

}  // namespace inspect
