#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench_support {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A private folder under the temporary directory, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// `mebibytes` MiB of reproducible noise, written one MiB at a time so that making an input does
// not raise the process's peak memory.
void MakeFile(const std::string& path, std::size_t mebibytes, std::uint32_t state);

}  // namespace bench_support
