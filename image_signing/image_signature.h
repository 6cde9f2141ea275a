#pragma once

#include <string>
#include <vector>

#include "inspect/archive_reader.h"
#include "signing/minisign_format.h"
#include "signing/signer.h"

namespace image_signing {

// Where an image's detached signature lies: beside it, named after it.
std::string SignaturePathOf(const std::string& image);

enum class SigningOutcome {
  Signed,
  ImageFailed,     // the image does not verify (see `reasons`): nothing was signed
  ImageUnusable,   // the image or the archiver could not be used (detail: why)
  WriteFailed,     // the signature file could not be written (detail: why)
  NotConfirmed,    // the written signature does not check against the key (detail: why)
};

struct ImageSigning {
  SigningOutcome outcome = SigningOutcome::ImageUnusable;
  std::string detail;
  std::vector<std::string> reasons;
  std::string signaturePath;
  std::string trustedComment;
};

// Verifies the image at `path` fully (as verify does) and, when it passes, writes its
// signature beside it in the pre-hashed form, replacing any signature there. The trusted
// comment holds the file name, its SHA-256, the model name, the flag word and the header CRC;
// the same image and key give the same signature file. The written file is checked against
// the key before it counts. `scratchFolder` is an existing private folder for `reader`.
ImageSigning SignImage(const std::string& path, const signing::UnlockedKey& key, inspect::ArchiveReader& reader,
                       const std::string& scratchFolder);

enum class SignatureState {
  Good,
  Missing,          // no signature file beside the image
  Unreadable,       // it cannot be read (detail: the system's reason)
  Malformed,        // it is no signature (see `format`)
  OtherKey,         // made with another key (detail: its key id)
  BadSignature,     // not over the image's bytes, or damaged
  BadTrustedComment,
  ImageUnreadable,  // the image could not be read for the check (detail: why)
};

struct SignatureCheck {
  SignatureState state = SignatureState::Missing;
  std::string detail;
  signing::Problem format{signing::FormatProblem::Empty, {}};
  std::string keyId;           // of the signature, when it could be read
  std::string trustedComment;  // shown only as far as Good tells it is trusted
  bool legacy = false;
};

// Checks the signature beside the image at `path` against `key`.
SignatureCheck CheckImageSignature(const std::string& path, const signing::PublicKey& key);

// Reads the signature beside the image without a key to check it with: Missing, Unreadable,
// Malformed, or Good meaning only that it is well-formed (its key id and comment are read).
SignatureCheck ReadImageSignature(const std::string& path);

}  // namespace image_signing
