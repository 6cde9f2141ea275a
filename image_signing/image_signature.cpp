#include "image_signing/image_signature.h"

#include <cstdio>
#include <optional>

#include "image_report/page_from_image.h"
#include "image_signing/small_file.h"
#include "inspect/header_view.h"
#include "package/byte_file.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/move_path.h"
#include "platform/unique_name.h"

namespace image_signing {
namespace {

// A comment is one line: control characters in a model name become "?".
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return line;
}

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

// Writes under a temporary name beside the target and then moves it over, so a reader never
// sees half a signature and a failed write leaves the old one.
bool PutSignature(const std::string& target, const std::string& text, std::string& error) {
  const std::string staged = target + ".~" + platform::UniqueSuffix() + ".tmp";
  if (!package::WriteByteFile(staged, text)) {
    std::remove(staged.c_str());
    error = "cannot write " + staged;
    return false;
  }
  if (!platform::MovePath(staged, target, true)) {
    std::remove(staged.c_str());
    error = "cannot put " + target + " in place";
    return false;
  }
  return true;
}

// Reads and parses the signature file; false with `check` telling why when it cannot be used.
bool LoadSignature(const std::string& path, SignatureCheck& check, std::optional<signing::Signature>& signature) {
  signing::SecretBytes bytes;
  switch (ReadSmallFile(SignaturePathOf(path), signing::kMaxSignatureFileBytes, bytes, check.detail)) {
    case SmallFileRead::Missing:
      check.state = SignatureState::Missing;
      return false;
    case SmallFileRead::Unreadable:
      check.state = SignatureState::Unreadable;
      return false;
    case SmallFileRead::TooLarge:
      check.state = SignatureState::Malformed;
      check.format = {signing::FormatProblem::TooLarge, std::to_string(signing::kMaxSignatureFileBytes)};
      return false;
    case SmallFileRead::Ok:
      break;
  }
  signature = signing::ParseSignature(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      check.format);
  if (!signature) {
    check.state = SignatureState::Malformed;
    return false;
  }
  check.keyId = signing::KeyIdText(signature->id);
  check.legacy = !signature->prehashed;
  check.trustedComment = signature->trustedComment;
  return true;
}

}  // namespace

std::string SignaturePathOf(const std::string& image) { return image + ".minisig"; }

ImageSigning SignImage(const std::string& path, const signing::UnlockedKey& key, inspect::ArchiveReader& reader,
                       const std::string& scratchFolder) {
  ImageSigning result;
  report::ReportPage page;
  if (!image_report::ReadReportPage(path, reader, scratchFolder, page, result.detail)) {
    result.outcome = SigningOutcome::ImageUnusable;
    return result;
  }
  if (!page.verdict.ok) {
    result.outcome = SigningOutcome::ImageFailed;
    result.reasons = page.verdict.reasons;
    return result;
  }
  inspect::HeaderView view;
  if (!inspect::ReadHeader(path, view, result.detail)) {
    result.outcome = SigningOutcome::ImageUnusable;
    return result;
  }
  result.trustedComment = "file:" + OneLine(platform::ToUtf8(page.fileName)) + " sha256:" + page.sha256Hex +
                          " model:" + (page.modelName ? OneLine(*page.modelName) : std::string("-")) +
                          " flags:" + Hex32(view.header.type) + " header_crc:" + Hex32(view.header.header_crc);
  signing::Signature signature;
  const signing::FileHashing hashed = signing::SignFile(
      path, key, "signature from Tarnwick, key ID " + signing::KeyIdText(key.id), result.trustedComment, signature);
  if (!hashed.ok) {
    result.outcome = SigningOutcome::ImageUnusable;
    result.detail = hashed.error;
    return result;
  }
  std::string text;
  signing::Problem problem;
  if (!signing::SignatureFileText(signature, text, problem)) {
    result.outcome = SigningOutcome::WriteFailed;
    result.detail = "the trusted comment does not fit one line";
    return result;
  }
  result.signaturePath = SignaturePathOf(path);
  if (!PutSignature(result.signaturePath, text, result.detail)) {
    result.outcome = SigningOutcome::WriteFailed;
    return result;
  }
  const SignatureCheck check = CheckImageSignature(path, signing::PublicKeyOf(key));
  if (check.state != SignatureState::Good) {
    result.outcome = SigningOutcome::NotConfirmed;
    result.detail = check.detail;
    return result;
  }
  result.outcome = SigningOutcome::Signed;
  return result;
}

SignatureCheck CheckImageSignature(const std::string& path, const signing::PublicKey& key) {
  SignatureCheck check;
  std::optional<signing::Signature> signature;
  if (!LoadSignature(path, check, signature)) return check;
  const signing::Check result = signing::CheckFileSignature(path, *signature, key);
  check.detail = result.detail;
  switch (result.outcome) {
    case signing::CheckOutcome::Ok: check.state = SignatureState::Good; break;
    case signing::CheckOutcome::OtherKey: check.state = SignatureState::OtherKey; break;
    case signing::CheckOutcome::BadSignature: check.state = SignatureState::BadSignature; break;
    case signing::CheckOutcome::BadTrustedComment: check.state = SignatureState::BadTrustedComment; break;
    case signing::CheckOutcome::Unreadable: check.state = SignatureState::ImageUnreadable; break;
  }
  return check;
}

SignatureCheck ReadImageSignature(const std::string& path) {
  SignatureCheck check;
  std::optional<signing::Signature> signature;
  if (LoadSignature(path, check, signature)) check.state = SignatureState::Good;
  return check;
}

}  // namespace image_signing
