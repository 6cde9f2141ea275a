#pragma once

#include <string>

#include "signing/minisign_format.h"

namespace signing {

// Where a file's detached signature lies: beside it, named after it.
std::string SignaturePathOf(const std::string& file);

// Writes a signature file's text as the signature of `file`, under a temporary name beside
// it first and then moved over any old one, so a reader never sees half a signature and a
// failed write leaves the old one. False, with the reason, when it cannot be written.
bool PutSignatureFile(const std::string& file, const std::string& text, std::string& error);

enum class SignatureState {
  Good,
  Missing,          // no signature file beside the file
  Unreadable,       // it cannot be read (detail: the system's reason)
  Malformed,        // it is no signature (see `format`)
  OtherKey,         // made with another key (detail: its key id)
  BadSignature,     // not over the file's bytes, or damaged
  BadTrustedComment,
  FileUnreadable,   // the signed file could not be read for the check (detail: why)
};

struct SignatureCheck {
  SignatureState state = SignatureState::Missing;
  std::string detail;
  Problem format{FormatProblem::Empty, {}};
  std::string keyId;           // of the signature, when it could be read
  std::string trustedComment;  // trusted only when the state is Good after a check with a key
  bool legacy = false;
};

// Checks the signature beside the file at `path` against `key`.
SignatureCheck CheckSignatureBeside(const std::string& path, const PublicKey& key);

// Reads the signature beside the file without a key to check it with: Missing, Unreadable,
// Malformed, or Good meaning only that it is well-formed (its key id and comment are read).
SignatureCheck ReadSignatureBeside(const std::string& path);

}  // namespace signing
