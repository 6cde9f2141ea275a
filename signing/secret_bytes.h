#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace signing {

// Bytes of a secret (a key, a passphrase) that are wiped when they go: never copied, only
// moved, so no stray copy outlives the holder.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : bytes_(size) {}
  SecretBytes(const unsigned char* data, std::size_t size) : bytes_(data, data + size) {}
  ~SecretBytes() { Wipe(); }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    Wipe();
    bytes_ = std::move(other.bytes_);
    return *this;
  }

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // Zeroes the bytes and forgets them.
  void Wipe();

 private:
  std::vector<unsigned char> bytes_;
};

// Zeroes memory that held a secret, in a way the compiler does not leave out.
void WipeMemory(void* data, std::size_t size);

// Zeroes a text that held a secret, for where an interface needs a std::string.
void WipeText(std::string& text);

}  // namespace signing
