#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace report {

// What one report page shows about one firmware image. Plain data: the caller reads the
// image and fills it; the renderer only formats it. Every text is UTF-8 (the caller converts
// GBK or the system code page first); texts are shown as text, whatever characters they hold.

struct Verdict {
  bool ok = false;
  // Why the image failed, one sentence each; shown in this order.
  std::vector<std::string> reasons;
};

enum class ClearAll { No, Yes, Unknown };

struct Section {
  std::string label;  // "tgz", "logo", ...
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t storedCrc = 0;
  // Absent when the section's bytes could not be read (it runs past the end of the file).
  std::optional<std::uint32_t> computedCrc;
};

// The boot logo as it lies in the image, with what its header says. Attributes the header
// did not give are absent.
struct BootLogo {
  std::vector<unsigned char> bytes;
  std::string mimeType = "image/jpeg";
  std::optional<unsigned> width;
  std::optional<unsigned> height;
  std::optional<unsigned> components;
  std::optional<unsigned> bitsPerComponent;
  // The limits it is held against, as shown to the reader.
  std::string limits;
  // Each way it misses the limits ("expected 1280 × 720, found 1024 × 600"); none: within.
  std::vector<std::string> findings;
  // What is worth knowing without missing a limit (bytes after the end-of-image marker).
  std::vector<std::string> notes;
};

// One of the on-screen bitmaps a package may carry.
struct Bitmap {
  std::string role;             // what the recorder uses it for
  std::string packageFileName;  // its name inside the package
  std::string defaults;         // the defaults it is compared with, as shown to the reader
  bool inPackage = false;       // false: the package does not carry it; the rest is unused
  std::vector<unsigned char> bytes;
  // Set when its bytes could not be taken from the package (too large, damaged): its size as
  // the package lists it, and why it is not shown. `bytes` is then empty.
  std::optional<std::uint64_t> listedSize;
  std::string notShown;
  std::string mimeType = "image/bmp";
  std::optional<unsigned> width;
  std::optional<unsigned> height;
  std::optional<unsigned> bitDepth;
  std::string compression;  // as read from its header; empty when unknown
  // Each way it differs from the defaults; none: it matches them.
  std::vector<std::string> findings;
};

struct PackageFile {
  std::string path;  // inside the package, with "/" between folders
  std::optional<std::uint64_t> size;
};

// The detached signature lying beside the image. A page has no key to check it with: it tells
// whether one is there, and what it says, for `verify -p` to check.
struct SignatureNote {
  bool wellFormed = false;     // false: the file is damaged or no signature (see `problem`)
  std::string keyId;           // whose key it names
  std::string trustedComment;  // as written, not yet checked
  std::string problem;         // why it cannot be read, when not well-formed
};

struct ReportPage {
  std::string fileName;  // the image's file name, without its folder
  std::uint64_t byteSize = 0;
  std::string sha256Hex;
  std::string magic;  // the header's magic bytes as stored, not necessarily text
  std::uint32_t flags = 0;
  std::vector<std::string> flagNames;  // the section names the flag bits stand for
  Verdict verdict;

  // False when the package could not be opened or listed: model, clear-all, bitmaps and file
  // list are then shown as unknown.
  bool packageRead = true;
  std::optional<std::string> modelName;  // absent: the package sets no model
  ClearAll clearAll = ClearAll::Unknown;
  std::optional<BootLogo> bootLogo;      // absent: the image carries none
  std::vector<Bitmap> bitmaps;
  std::vector<Section> sections;
  std::vector<PackageFile> packageFiles;
  std::optional<SignatureNote> signature;  // absent: no signature file beside the image

  // Shown at the foot of the page when not empty. Empty by default, so the same image always
  // gives the same page.
  std::string generatedAt;
};

}  // namespace report
