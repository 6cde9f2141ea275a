// A copy that runs out of room: a file-size limit stands in for a full disk, which only
// POSIX lets a test provoke.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::Bytes;
using testing_support::TempFolder;

// Lowers the soft file-size limit for the object's lifetime; writing past it then fails with
// EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CopyFileOverPosix, ACopyThatRunsOutOfRoomLeavesTheOldTargetOrNone) {
  TempFolder temp;
  const Bytes source = testing_support::NoiseBytes(200000, 1);
  const Bytes old = testing_support::NoiseBytes(50000, 2);
  testing_support::WriteBytes(temp / "source.bmp", source);
  testing_support::WriteBytes(temp / "old.bmp", old);
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(platform::CopyFileOver(temp / "source.bmp", temp / "old.bmp"));
    EXPECT_FALSE(platform::CopyFileOver(temp / "source.bmp", temp / "new.bmp"));
  }
  EXPECT_EQ(testing_support::ReadBytes(temp / "old.bmp"), old);
  EXPECT_EQ(testing_support::ReadBytes(temp / "source.bmp"), source);
  // Neither a half-written target nor the temporary name it was written under.
  EXPECT_EQ(SortedNames(temp.Path()), (std::vector<std::string>{"old.bmp", "source.bmp"}));
}

// A file that opens but that the system will not write out (a device here, a full disk in
// earnest) fails the flush with the system's own reason.
TEST(FlushPosix, AFlushTheSystemRefusesIsReportedWithItsReason) {
  EXPECT_FALSE(platform::FlushFile("/dev/null"));
  EXPECT_EQ(platform::LastSystemError(), std::string(std::strerror(EINVAL)));
}

}  // namespace
