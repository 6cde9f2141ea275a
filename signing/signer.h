#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "signing/minisign_format.h"
#include "signing/secret_bytes.h"

namespace signing {

// False when libsodium cannot start (no usable random source); every other call needs it.
bool StartCrypto();

// A secret key ready to sign: its id and the 64-byte Ed25519 secret key.
struct UnlockedKey {
  KeyId id{};
  SecretBytes secretKey;
};

struct KeyPair {
  PublicKey publicKey;
  SecretKeyFile secretKeyFile;
};

// The cost of the passphrase's key derivation, stored in the key file. minisign makes its keys
// at libsodium's "sensitive" limits (about 1 GiB of memory and seconds of work).
struct KdfLimits {
  std::uint64_t operations;
  std::uint64_t memory;
};
KdfLimits SensitiveLimits();

// A new random key pair; the secret key encrypted with `passphrase` as minisign does (scrypt
// at `limits`), or stored in clear when `passphrase` is null. Empty when the key derivation
// cannot run (not enough memory).
std::optional<KeyPair> GenerateKeyPair(const SecretBytes* passphrase, KdfLimits limits = SensitiveLimits());

enum class UnlockProblem {
  PassphraseNeeded,   // the key is encrypted and no passphrase was given
  WrongPassphrase,    // the checksum does not match once decrypted (or a damaged key)
  Damaged,            // an unencrypted key whose checksum does not match
  DerivationFailed,   // the key derivation could not run with the file's limits (detail: them)
};

struct Unlock {
  std::optional<UnlockedKey> key;
  UnlockProblem problem = UnlockProblem::Damaged;
  std::string detail;
};

// Decrypts (when encrypted) and checks a secret key file. `passphrase` may be null for an
// unencrypted key.
Unlock UnlockSecretKey(const SecretKeyFile& file, const SecretBytes* passphrase);

// The public key that belongs to an unlocked secret key.
PublicKey PublicKeyOf(const UnlockedKey& key);

struct FileHashing {
  bool ok = false;
  std::string error;  // the system's reason the file could not be read
};

// Signs the file at `path` in the pre-hashed form (BLAKE2b-512 of its bytes), with
// `trustedComment` signed too. The same file, key and comments give the same signature.
FileHashing SignFile(const std::string& path, const UnlockedKey& key, const std::string& untrustedComment,
                     const std::string& trustedComment, Signature& out);

enum class CheckOutcome {
  Ok,
  OtherKey,                // made with another key (detail: the signature's key id)
  BadSignature,            // the bytes signed are not the file's, or the signature is damaged
  BadTrustedComment,       // the trusted comment, or its signature, was changed
  Unreadable,              // the file could not be read (detail: the system's reason)
};

struct Check {
  CheckOutcome outcome = CheckOutcome::BadSignature;
  std::string detail;
};

// Whether `signature` is `key`'s over the bytes of the file at `path`, trusted comment included.
// The legacy form needs the whole file in memory.
Check CheckFileSignature(const std::string& path, const Signature& signature, const PublicKey& key);

}  // namespace signing
