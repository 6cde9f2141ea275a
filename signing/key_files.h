#pragma once

#include <optional>
#include <string>

#include "signing/minisign_format.h"
#include "signing/secret_bytes.h"
#include "signing/signer.h"

namespace signing {

enum class KeyFileProblem {
  Unreadable,     // cannot be opened or read (detail: the system's reason)
  OpenToOthers,   // a secret key others may read or write (detail: its mode, in octal)
  Format,         // not a key of the kind expected (see `format`)
};

struct KeyFileError {
  KeyFileProblem what = KeyFileProblem::Unreadable;
  std::string detail;
  Problem format{FormatProblem::Empty, {}};
};

std::optional<PublicKey> ReadPublicKeyFile(const std::string& path, KeyFileError& error);

// Refuses a secret key file that others may read or write (POSIX mode bits; Windows access
// lists are not judged), as ssh refuses such a private key.
std::optional<SecretKeyFile> ReadSecretKeyFile(const std::string& path, KeyFileError& error);

// Writes a new key pair's two files; neither may exist yet. The secret key file is made
// owner-only. False, with the path and the system's reason, when either cannot be written;
// then neither file is left behind.
bool WriteKeyPair(const KeyPair& pair, const std::string& publicPath, const std::string& secretPath,
                  std::string& failedPath, std::string& error);

}  // namespace signing
