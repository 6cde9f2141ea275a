// Writes and checks an image with a kernel and a rootfs section of N MiB each, and reports
// the wall time and the process's peak resident memory before and after. Run with 1 MiB
// first and 512 MiB next: equal peaks show that memory does not grow with section size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/image_checker.h"
#include "image/image_header.h"
#include "image/image_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

double PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);  // KiB on Linux
}

// A private folder under the temporary directory, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bench_image-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Written one MiB at a time, so making the inputs does not raise the peak either.
void MakeFile(const std::string& path, std::size_t mebibytes, std::uint32_t state) {
  std::vector<char> block(kMiB);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < mebibytes; ++i) {
    for (char& c : block) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = static_cast<char>(state >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The writer reports every section on standard output; the benchmark's own table is kept clean.
class QuietStdout {
 public:
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

void BM_WriteAndCheckImage(benchmark::State& state) {
  const auto mebibytes = static_cast<std::size_t>(state.range(0));
  ScratchFolder folder;
  const std::string kernel = folder / "kernel";
  const std::string rootfs = folder / "rootfs";
  const std::string output = folder / "image.bin";
  MakeFile(kernel, mebibytes, 1);
  MakeFile(rootfs, mebibytes, 2);

  const double before = PeakResidentKiB();
  for (auto _ : state) {
    int written = 0;
    int checked = 0;
    {
      QuietStdout quiet;
      written = image::write_firmware_image(kernel.c_str(), rootfs.c_str(), nullptr, nullptr,
                                            nullptr, nullptr, "kernel", "rootfs", output.c_str(),
                                            image::SECTION_KERNEL | image::SECTION_ROOTFS);
      image::ImageHeader header{};
      std::uint32_t total = 0;
      std::uint32_t sizes[6] = {};
      checked = image::check_firmware_image(output.c_str(), &header, &total, &sizes[0], &sizes[1],
                                            &sizes[2], &sizes[3], &sizes[4], &sizes[5]);
    }
    if (written != 0 || checked != 0) state.SkipWithError("the image was not written and checked");
  }
  const double after = PeakResidentKiB();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(2 * mebibytes * kMiB));
  state.counters["section_MiB"] = static_cast<double>(mebibytes);
  state.counters["peak_rss_before_KiB"] = before;
  state.counters["peak_rss_after_KiB"] = after;
  state.counters["peak_rss_growth_KiB"] = after - before;
}

}  // namespace

BENCHMARK(BM_WriteAndCheckImage)
    ->Arg(1)
    ->Arg(512)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
