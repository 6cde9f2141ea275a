// Writes and checks an image with a kernel and a rootfs section of N MiB each, and reports
// the wall time and the process's peak resident memory before and after. Run with 1 MiB
// first and 512 MiB next: equal peaks show that memory does not grow with section size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "bench/bench_files.h"
#include "image/image_checker.h"
#include "image/image_header.h"
#include "image/image_writer.h"
#include "platform/quiet_stdout.h"

namespace {

using bench_support::kMiB;
using bench_support::MakeFile;
using platform::QuietStdout;
using bench_support::ScratchFolder;

double PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);  // KiB on Linux
}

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
