// CRC-32 throughput of the image code's routine against ISA-L called directly, zlib's crc32()
// and the plain byte table, on the same 64 MiB in the same run.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "image/crc32.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 20;

const std::vector<unsigned char>& Buffer() {
  static const std::vector<unsigned char> buffer = [] {
    std::vector<unsigned char> bytes(kBufferSize);
    std::uint32_t state = 0x9E3779B9u;
    for (auto& byte : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
  }();
  return buffer;
}

void BM_Crc32Tarnwick(benchmark::State& state) {
  const auto& buffer = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(image::crc32_of(buffer.data(), buffer.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}

void BM_Crc32Zlib(benchmark::State& state) {
  const auto& buffer = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0L, buffer.data(), static_cast<uInt>(buffer.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}

// The library with no wrapper: what the image code's routine should come close to.
void BM_Crc32IsalDirect(benchmark::State& state) {
  const auto& buffer = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32_gzip_refl(0, buffer.data(), buffer.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}

// The plain table loop, one lookup per byte: the floor every faster routine is measured against.
void BM_Crc32ByteAtATime(benchmark::State& state) {
  const auto& buffer = Buffer();
  for (auto _ : state) {
    std::uint32_t crc = image::kCrc32Start;
    for (unsigned char byte : buffer) crc = (crc >> 8) ^ image::crc32_table[(crc ^ byte) & 0xFFu];
    benchmark::DoNotOptimize(image::crc32_final(crc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}

}  // namespace

BENCHMARK(BM_Crc32Tarnwick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32IsalDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32ByteAtATime)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
