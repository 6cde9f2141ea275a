// Faults that only a POSIX system lets a test provoke: a descriptor limit, a full device,
// endless devices, FIFOs, and an output that hands its bytes over one by one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "image/file_crc.h"
#include "image/image_checker.h"
#include "image/image_writer.h"
#include "tests/image/image_fixture.h"
#include "tests/image/stdout_capture.h"

namespace {

using image_testing::ImageTest;
using image_testing::SectionPaths;
using testing_support::Bytes;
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

// Each entry with the reason a refusal must give. /dev/zero never ends and a FIFO without a
// writer blocks its opening: both once held the writer for ever, after the output was emptied.
std::vector<std::pair<std::string, int>> Refused(const std::string& folder,
                                                 const std::string& fifo) {
  return {{folder, EISDIR}, {"/dev/null", EINVAL}, {"/dev/zero", EINVAL}, {fifo, EINVAL}};
}

TEST_F(WriterPosixTest, EndlessAndBlockingInputsAreRefusedWithTheirReason_Posix) {
  const std::string folder = PathOf("folder");
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Bytes earlier = NoiseBytes(3000, 2);
  for (const auto& [path, reason] : Refused(folder, fifo)) {
    SCOPED_TRACE(path);
    SectionPaths paths;
    paths[it::kTgz] = Make("cust.7z", NoiseBytes(300));
    paths[it::kLogo] = path;
    const std::string output = Make("image.bin", earlier);
    const auto written = RunWriter(paths, output, 0x28);
    EXPECT_EQ(written.result, -1);
    EXPECT_EQ(written.printed, "open logo file error\n");
    EXPECT_EQ(testing_support::ReadBytes(output), earlier);

    const auto checked = RunChecker(path);
    EXPECT_EQ(checked.result, -1);
    EXPECT_EQ(checked.printed, "open file (" + path + ") fail(" + std::strerror(reason) + ")\n");

    std::uint32_t crc = 7;
    std::string printed;
    {
      image_testing::StdoutCapture capture(PathOf("stdout.txt"));
      EXPECT_EQ(image::get_file_crc(path.c_str(), crc), -1);
      printed = capture.Finish();
    }
    EXPECT_EQ(crc, 7u);
    EXPECT_EQ(printed, "open file (" + path + ") for(" + std::strerror(reason) + ")\n");
  }
}

// The image goes into a FIFO that the test empties itself. The header arrives only after every
// input was measured and checksummed; the archive is far larger than the pipe and the output
// stream's buffer together, so most of it is still to be copied when the test changes it.
TEST_F(WriterPosixTest, InputChangedAfterItsChecksumFailsTheImage_Posix) {
  constexpr std::size_t kSize = 4u << 20;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 1000), 0); }},
      {"grown",
       [](const std::string& path) {
         std::FILE* file = std::fopen(path.c_str(), "ab");
         ASSERT_NE(file, nullptr);
         std::fputs("appended", file);
         std::fclose(file);
       }},
      {"rewritten in place, same length",
       [](const std::string& path) {
         const int fd = open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         const char other[] = "other bytes";
         EXPECT_EQ(pwrite(fd, other, sizeof other, static_cast<off_t>(kSize - 100)),
                   static_cast<ssize_t>(sizeof other));
         close(fd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionPaths paths;
    paths[it::kTgz] = Make("cust.7z", NoiseBytes(kSize, 3));
    const std::string fifo = PathOf("image.fifo");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    image_testing::WriterRun run;
    std::thread writer([&] {
      run = RunWriter(paths, fifo, image::SECTION_TGZ);
      // Should the writer stop before opening its output, the test's open must still return.
      const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (unblock >= 0) close(unblock);
    });
    const int image = open(fifo.c_str(), O_RDONLY);
    std::size_t received = 0;
    std::vector<char> block(65536);
    bool changed = false;
    for (;;) {
      // Exactly the header first, then whatever comes.
      const std::size_t wanted = received < 1556 ? 1556 - received : block.size();
      const ssize_t got = image < 0 ? 0 : read(image, block.data(), wanted);
      if (got <= 0) break;
      received += static_cast<std::size_t>(got);
      if (received == 1556 && !changed) {
        c.change(*paths[it::kTgz]);
        changed = true;
      }
    }
    if (image >= 0) close(image);
    writer.join();
    ASSERT_TRUE(changed) << "the header never arrived: " << run.printed;
    EXPECT_EQ(run.result, -1);
    const std::string last = "tgz changed while the image was written\n";
    ASSERT_GE(run.printed.size(), last.size());
    EXPECT_EQ(run.printed.substr(run.printed.size() - last.size()), last);
    EXPECT_LE(received, 1556 + kSize) << "nothing past what the header records";
  }
}

}  // namespace
