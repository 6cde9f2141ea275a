#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "signing/secret_bytes.h"

namespace signing {

using KeyId = std::array<unsigned char, 8>;
using PublicKeyBytes = std::array<unsigned char, 32>;
using SignatureBytes = std::array<unsigned char, 64>;

// The key id as minisign shows it: the eight bytes read as a little-endian number, in 16
// upper-case hexadecimal digits.
std::string KeyIdText(const KeyId& id);

// What is wrong with a key or signature text, for the front end to word.
enum class FormatProblem {
  Empty,             // no bytes at all
  TooLarge,          // longer than any such file can be (detail: the limit in bytes)
  MissingLine,       // a line is missing (detail: which one)
  BadCommentLine,    // a comment line lacks its prefix (detail: the prefix expected)
  NotBase64,         // a data line is not base64 (detail: which one)
  WrongLength,       // a data line holds the wrong number of bytes (detail: found, expected)
  UnknownAlgorithm,  // the algorithm bytes name nothing this program knows (detail: them)
  SecretKeyGiven,    // a public key was expected and the text is a secret key
  PublicKeyGiven,    // a secret key was expected and the text is a public key
  LineTooLong,       // the trusted comment holds a line break or is too long
};

struct Problem {
  FormatProblem what;
  std::string detail;
};

struct PublicKey {
  KeyId id{};
  PublicKeyBytes key{};
};

// A secret key file as stored: the key part still encrypted when `encrypted`.
struct SecretKeyFile {
  bool encrypted = false;
  std::array<unsigned char, 32> salt{};
  std::uint64_t opsLimit = 0;
  std::uint64_t memLimit = 0;
  SecretBytes keyPart;  // key id (8), secret key (64), checksum (32)
};
constexpr std::size_t kKeyPartBytes = 8 + 64 + 32;

struct Signature {
  bool prehashed = true;  // false: the legacy form, signed over the file's bytes themselves
  KeyId id{};
  SignatureBytes signature{};
  std::string untrustedComment;
  std::string trustedComment;
  SignatureBytes globalSignature{};  // over `signature` followed by `trustedComment`
};

// A signature file larger than this is refused before it is parsed.
constexpr std::size_t kMaxSignatureFileBytes = 64 * 1024;

// Reads a public key file's text, or (for a key given on the command line) the bare base64
// line alone. Empty optional with `problem` set when it is not one.
std::optional<PublicKey> ParsePublicKey(const std::string& text, Problem& problem);
std::optional<Signature> ParseSignature(const std::string& text, Problem& problem);
std::optional<SecretKeyFile> ParseSecretKeyFile(const std::string& text, Problem& problem);

std::string PublicKeyFileText(const PublicKey& key);
// The base64 line of a public key, as `minisign -P` takes it.
std::string PublicKeyLine(const PublicKey& key);
// The secret key file's text: the key part holds the secret in clear when not encrypted, so
// the text is a secret then and is wiped when it goes.
SecretBytes SecretKeyFileText(const SecretKeyFile& file);
// False with `problem` set when the trusted comment cannot go on one line.
bool SignatureFileText(const Signature& signature, std::string& text, Problem& problem);

}  // namespace signing
