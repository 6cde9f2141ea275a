#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "generate/oem_selection.h"
#include "generate/package_steps.h"

namespace cli {

// One image to make: the dialog's choices as command-line values. Paths are as given (in the
// system code page), already resolved by the caller.
struct Variant {
  std::string name;    // how progress and errors name it
  std::string output;  // the image's final path
  std::optional<std::string> model;  // in UTF-8, as the operator types it in the dialog
  std::optional<std::string> bootLogo;
  std::optional<std::string> idleChannel;
  std::optional<std::string> singleIpc;
  std::optional<std::string> versionLogo;
  bool clearAll = false;
};

// The files a batch has given images to so far. Two names the file system takes for one file
// (another case or a trailing dot on Windows, say) must never both get an image: the second
// would replace the first while both report it made.
struct OutputClaims {
  std::mutex lock;
  std::vector<std::string> made;
};

struct VariantOptions {
  bool strict = false;  // picture warnings stop the variant
  generate::MakeOptions make;
  OutputClaims* claims = nullptr;  // a batch's; none for a single image
};

struct SectionSummary {
  std::string label;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
};

// What making one variant gave. Texts are UTF-8.
struct VariantResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;  // picture findings that did not stop it
  std::vector<std::string> notes;
  std::uint32_t flags = 0;
  std::vector<SectionSummary> sections;
  std::string sha256;
};

// Makes the variant's image through the dialog's steps without a pause, checks every chosen
// picture first, writes it to a temporary name beside its output, verifies it fully and only
// then gives it the output's name. A failure leaves no file of its own behind, and an older
// output untouched.
VariantResult MakeVariant(const Variant& variant, const VariantOptions& options);

// Checks each chosen picture of `selection` and sorts its findings into `result`: errors,
// warnings and notes. A strict run stops at a warning, a picture that cannot be read stops
// it strict or not, and nothing ever stops at a note. False, with `result.error` set, when
// the variant stops.
bool PicturesPass(const generate::OemSelection& selection, bool strict, VariantResult& result);

// The machine-readable summary of one variant.
nlohmann::json VariantJson(const Variant& variant, const VariantResult& result);

// The epoch reproducible runs take: SOURCE_DATE_EPOCH when set (false when it is not a
// plain number of seconds, or later than the archive can record), else 0.
bool ReproducibleEpoch(std::int64_t& seconds, std::string& error);

}  // namespace cli
