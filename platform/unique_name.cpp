#include "platform/unique_name.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

namespace platform {
namespace {

// A 64-bit mix (splitmix64) that spreads every input bit over the whole result.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// The system's random source where it has a good one; the clock, a per-process counter and
// an address otherwise, so two processes started together still pick apart.
std::uint64_t StartingBits() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t bits = Mix(counter.fetch_add(1) + 1);
  bits ^= Mix(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  bits ^= Mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&counter)));
  try {
    std::random_device device;
    bits ^= Mix((static_cast<std::uint64_t>(device()) << 32) | device());
  } catch (...) {
    // No random device: the other sources stand alone.
  }
  return bits;
}

}  // namespace

std::string UniqueSuffix() {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::uint64_t kLetters = sizeof kAlphabet - 1;
  std::uint64_t bits = Mix(StartingBits());
  std::string suffix;
  for (std::size_t i = 0; i < kUniqueSuffixChars; ++i) {
    suffix += kAlphabet[bits % kLetters];
    bits /= kLetters;
  }
  return suffix;
}

std::string TemporaryNameBeside(const std::string& path, const TextRules& rules) {
  return FolderPart(path, rules) + ".tarnwick-" + UniqueSuffix() + ".tmp";
}

}  // namespace platform
