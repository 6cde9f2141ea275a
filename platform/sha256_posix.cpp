#include <openssl/evp.h>

#include "platform/sha256.h"

namespace platform {

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  Start();
}

Sha256::~Sha256() = default;

void Sha256::Start() {
  failed_ = state_->context == nullptr ||
            EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1;
}

void Sha256::Update(const void* data, std::size_t size) {
  if (failed_ || size == 0) return;
  failed_ = EVP_DigestUpdate(state_->context, data, size) != 1;
}

bool Sha256::Finish(Sha256Digest& digest) {
  bool ok = !failed_;
  if (ok) {
    unsigned int length = 0;
    ok = EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 &&
         length == digest.size();
  }
  Start();
  return ok;
}

}  // namespace platform
