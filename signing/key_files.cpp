#include "signing/key_files.h"

#include <cstdio>

#include "signing/small_file.h"
#include "package/byte_file.h"
#include "platform/file_system.h"
#include "platform/secret_file.h"

namespace signing {
namespace {

// Far more than a key file holds: anything larger is no key.
constexpr std::size_t kMaxKeyFileBytes = 4096;

bool ReadKeyText(const std::string& path, std::string& text, KeyFileError& error) {
  SecretBytes bytes;
  switch (ReadSmallFile(path, kMaxKeyFileBytes, bytes, error.detail)) {
    case SmallFileRead::Ok:
      text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return true;
    case SmallFileRead::TooLarge:
      error.what = KeyFileProblem::Format;
      error.format = {FormatProblem::TooLarge, std::to_string(kMaxKeyFileBytes)};
      return false;
    case SmallFileRead::Missing:
    case SmallFileRead::Unreadable:
      error.what = KeyFileProblem::Unreadable;
      return false;
  }
  return false;
}

std::string Octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

}  // namespace

std::optional<PublicKey> ReadPublicKeyFile(const std::string& path, KeyFileError& error) {
  std::string text;
  if (!ReadKeyText(path, text, error)) return std::nullopt;
  std::optional<PublicKey> key = ParsePublicKey(text, error.format);
  // A secret key given by mistake is read too: leave no copy of it.
  WipeText(text);
  if (!key) error.what = KeyFileProblem::Format;
  return key;
}

std::optional<SecretKeyFile> ReadSecretKeyFile(const std::string& path, KeyFileError& error) {
  std::string text;
  if (!ReadKeyText(path, text, error)) return std::nullopt;
  std::optional<SecretKeyFile> file = ParseSecretKeyFile(text, error.format);
  WipeText(text);
  if (!file) {
    error.what = KeyFileProblem::Format;
    return std::nullopt;
  }
  // Judged once it is known to be a secret key, so a public key given by mistake is named so.
  bool others = false;
  unsigned mode = 0;
  if (!platform::OthersMayAccess(path, others, mode, error.detail)) {
    error.what = KeyFileProblem::Unreadable;
    return std::nullopt;
  }
  if (others) {
    error.what = KeyFileProblem::OpenToOthers;
    error.detail = Octal(mode);
    return std::nullopt;
  }
  return file;
}

bool WriteKeyPair(const KeyPair& pair, const std::string& publicPath, const std::string& secretPath,
                  std::string& failedPath, std::string& error) {
  const SecretBytes secretText = SecretKeyFileText(pair.secretKeyFile);
  if (!platform::WriteNewSecretFile(secretPath, secretText.data(), secretText.size(), error)) {
    failedPath = secretPath;
    return false;
  }
  const std::string publicText = PublicKeyFileText(pair.publicKey);
  // An existing key is never replaced: whoever holds its secret key would lose it.
  const bool exists = platform::PathExists(publicPath);
  if (exists || !package::WriteByteFile(publicPath, publicText)) {
    error = exists ? "exists already" : "cannot be written";
    failedPath = publicPath;
    std::remove(secretPath.c_str());
    return false;
  }
  return true;
}

}  // namespace signing
