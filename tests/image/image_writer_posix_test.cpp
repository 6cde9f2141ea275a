// Faults that only a POSIX system lets a test provoke: a descriptor limit and a full device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/image_writer.h"
#include "tests/image/image_fixture.h"
#include "tests/image/stdout_capture.h"

namespace {

using image_testing::ImageTest;
using image_testing::SectionPaths;
using testing_support::NoiseBytes;
namespace it = image_testing;

using WriterPosixTest = ImageTest;

// Lowers the soft descriptor limit for the object's lifetime.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    applied_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

// Descriptors are handed out lowest first. With the limit set just above the next two free
// numbers, the writer's archive handle and output stream fit, and get_file_crc's second open
// of the archive is refused, as when the archive vanishes between the two opens.
TEST_F(WriterPosixTest, ChecksumOpenFailureLeavesAnEmptyOutput_Posix) {
  const std::string archive = Make("cust.7z", NoiseBytes(300));
  const std::string output = PathOf("image.bin");
  bool limited = false;
  int result = 0;
  int descriptorBefore = 0;
  int descriptorAfter = 0;
  std::string printed;
  {
    image_testing::StdoutCapture capture(PathOf("stdout.txt"));
    descriptorBefore = NextFreeDescriptor();
    {
      const int first = open(archive.c_str(), O_RDONLY);
      const int second = open(archive.c_str(), O_RDONLY);
      close(first);
      close(second);
      DescriptorLimit limit(static_cast<rlim_t>(second) + 1);
      limited = limit.Applied();
      result =
          image::write_firmware_image(nullptr, nullptr, nullptr, archive.c_str(), nullptr, nullptr,
                                      nullptr, nullptr, output.c_str(), image::SECTION_TGZ);
    }
    descriptorAfter = NextFreeDescriptor();
    printed = capture.Finish();
  }
  ASSERT_TRUE(limited);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(printed, "open file (" + archive + ") for(" + std::strerror(EMFILE) + ")\n" +
                         "get tgz crc error\n");
  EXPECT_EQ(testing_support::ReadBytes(output).size(), 0u) << "created, then left empty";
  EXPECT_EQ(descriptorAfter, descriptorBefore) << "the archive and the output are closed";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WriterPosixTest, FailedWritesEndTheCallWithFailure_Posix) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // A small image fails only when the stream is flushed at the close; a large one while
  // the sections are copied.
  for (std::size_t size : {10u, 300000u}) {
    SCOPED_TRACE(size);
    SectionPaths paths;
    paths[it::kTgz] = Make("cust.7z", NoiseBytes(size));
    EXPECT_EQ(RunWriter(paths, "/dev/full", image::SECTION_TGZ).result, -1);
  }
}

}  // namespace
