#include "cli/variant_maker.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "generate/choices.h"
#include "generate/make_image.h"
#include "generate/run_paths.h"
#include "generate/validate_selection.h"
#include "inspect/scratch_folder.h"
#include "inspect/seven_zip_reader.h"
#include "inspect/verify_image.h"
#include "package/path_helpers.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/move_path.h"
#include "platform/sha256.h"
#include "platform/unique_name.h"
#include "preflight/picture_rules.h"

namespace cli {
namespace {

generate::ChoiceItem Item(const std::optional<std::string>& value, bool clearAll) {
  generate::ChoiceItem item;
  item.ticked = value.has_value();
  item.enabled = !clearAll;  // the clear-all box disables every other one
  item.text = value.value_or(std::string());
  return item;
}

generate::Choices ChoicesOf(const Variant& variant) {
  generate::Choices choices;
  choices.model = Item(variant.model, variant.clearAll);
  choices.model.text = platform::FromUtf8(choices.model.text);
  choices.model.textUtf8 = variant.model.value_or(std::string());
  choices.bootLogo = Item(variant.bootLogo, variant.clearAll);
  choices.idleChannel = Item(variant.idleChannel, variant.clearAll);
  choices.singleIpc = Item(variant.singleIpc, variant.clearAll);
  choices.versionLogo = Item(variant.versionLogo, variant.clearAll);
  choices.clearAll = variant.clearAll;
  return choices;
}

// The file name part of a path, either separator.
std::string LastComponent(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Sorts each chosen picture's findings into errors, warnings and notes: a strict run stops at
// a warning, and nothing else ever stops at a note.
bool PicturesPass(const generate::OemSelection& selection, bool strict, VariantResult& result) {
  const std::pair<int, std::pair<const std::string*, preflight::PictureRole>> pictures[] = {
      {selection.useBootLogo, {&selection.bootLogoPath, preflight::PictureRole::BootLogo}},
      {selection.useIdleChannel, {&selection.idleChannelPath, preflight::PictureRole::IdleChannel}},
      {selection.useSingleIpc, {&selection.singleIpcPath, preflight::PictureRole::ChannelNotAdded}},
      {selection.useVersionLogo, {&selection.versionLogoPath, preflight::PictureRole::VersionLogo}},
  };
  std::vector<std::string> stopping;
  for (const auto& picture : pictures) {
    if (picture.first != 1) continue;
    const std::string& path = *picture.second.first;
    const preflight::PictureReport report = preflight::CheckPictureFile(picture.second.second, path);
    const std::string name = platform::ToUtf8(LastComponent(path));
    // A picture that cannot be read would stop the workflow when it is copied; it stops the
    // variant here already, strict or not, with what the picture check found.
    const bool unreadable = report.info.status == preflight::ReadStatus::Unreadable;
    for (const preflight::Finding& finding : report.findings) {
      const std::string text = preflight::DescribeFinding(name, finding);
      if (finding.severity == preflight::Severity::Note) {
        result.notes.push_back(text);
      } else if (strict || unreadable) {
        stopping.push_back(text);
      } else {
        result.warnings.push_back(text);
      }
    }
  }
  if (stopping.empty()) return true;
  result.error = (strict ? "pictures not as expected (--strict): " : "pictures not usable: ") +
                 stopping.front();
  for (std::size_t i = 1; i < stopping.size(); ++i) result.error += "; " + stopping[i];
  return false;
}

// A name beside `output` that no other run uses, in the same folder so that the finished
// image takes the output's name in one step.
std::string TemporaryBeside(const std::string& output) {
  const std::size_t cut = output.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : output.substr(0, cut + 1);
  return folder + ".tarnwick-" + platform::UniqueSuffix() + ".tmp";
}

VariantResult Failed(VariantResult result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return result;
}

// The workflow stops at a picture it cannot copy, but one changed after it was checked would
// still be packed: so each chosen picture is looked for in the package, at the size it had
// when it was checked.
bool PicturesArePacked(const generate::OemSelection& selection,
                       const std::vector<inspect::ArchiveEntry>& entries, VariantResult& result) {
  const std::pair<int, std::pair<const std::string*, const char*>> pictures[] = {
      {selection.useIdleChannel, {&selection.idleChannelPath, generate::kIdleChannelPictureName}},
      {selection.useSingleIpc, {&selection.singleIpcPath, generate::kSingleIpcPictureName}},
      {selection.useVersionLogo, {&selection.versionLogoPath, generate::kVersionLogoPictureName}},
  };
  for (const auto& picture : pictures) {
    if (picture.first != 1) continue;
    const std::string name = std::string("cust/") + picture.second.second;
    platform::FileStatus source;
    const bool sized = platform::StatPath(*picture.second.first, source);
    bool packed = false;
    for (const inspect::ArchiveEntry& entry : entries) {
      packed = packed || (entry.name == name && !entry.folder && sized && entry.size == source.size);
    }
    if (!packed) {
      result.error = "the image made lacks " + name + " as chosen (" +
                     platform::ToUtf8(LastComponent(*picture.second.first)) +
                     " could not be read, or changed while the image was made)";
      return false;
    }
  }
  return true;
}

bool Verified(const std::string& image, const generate::OemSelection& selection,
              VariantResult& result) {
  inspect::ScratchFolder scratch;
  std::string error;
  if (!scratch.CreateTemporary("tarnwick-cli-", error)) {
    result.error = "cannot verify the image: " + error;
    return false;
  }
  inspect::SevenZipReader reader(FindArchiver(), scratch.Path());
  const inspect::Verification verification = inspect::VerifyImage(image, reader, scratch.Path());
  if (!verification.complete) {
    result.error = "cannot verify the image: " + verification.error;
    return false;
  }
  if (!verification.Ok()) {
    result.error = "the image made does not verify: " + verification.failures.front().check +
                   ": " + verification.failures.front().detail;
    return false;
  }
  if (!verification.package || !PicturesArePacked(selection, verification.package->entries, result)) {
    if (result.error.empty()) result.error = "the image made has no package";
    return false;
  }
  result.flags = verification.view.header.type;
  for (const inspect::SectionView& section : verification.view.PresentSections()) {
    result.sections.push_back(
        SectionSummary{section.label, section.entry.start, section.entry.size, section.entry.crc});
  }
  return true;
}

}  // namespace

VariantResult MakeVariant(const Variant& variant, const VariantOptions& options) {
  VariantResult result;
  if (variant.output.empty()) return Failed(result, "no output file given");
  const generate::Choices choices = ChoicesOf(variant);
  generate::OemSelection selection;
  if (std::optional<generate::Notice> invalid = generate::CheckChoices(choices, selection)) {
    return Failed(result, invalid->text);
  }
  if (!PicturesPass(selection, options.strict, result)) return result;

  generate::MakeRequest request;
  request.choices = choices;
  request.output = TemporaryBeside(variant.output);
  request.finalOutput = variant.output;
  request.options = options.make;
  const generate::MakeOutcome made = generate::MakeImage(request, platform::NoPauseClock());
  if (!made.ok) return Failed(result, made.error);
  if (!Verified(request.output, selection, result)) {
    platform::RemoveFile(request.output);
    return result;
  }
  platform::Sha256Digest digest{};
  if (!platform::Sha256OfFile(request.output, digest)) {
    platform::RemoveFile(request.output);
    return Failed(result, "cannot read the image made back");
  }
  result.sha256 = platform::ToHex(digest);
  if (!platform::MovePath(request.output, variant.output, true)) {
    platform::RemoveFile(request.output);
    return Failed(result, "cannot give the image its name " +
                              platform::ToUtf8(variant.output));
  }
  result.ok = true;
  return result;
}

nlohmann::json VariantJson(const Variant& variant, const VariantResult& result) {
  nlohmann::json out = {{"name", platform::ToUtf8(variant.name)},
                        {"output", JsonPath(variant.output)},
                        {"ok", result.ok},
                        {"warnings", result.warnings},
                        {"notes", result.notes}};
  if (!result.ok) {
    out["error"] = result.error;
    return out;
  }
  out["flags"] = result.flags;
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%02x", static_cast<unsigned>(result.flags));
  out["flags_hex"] = flags;
  nlohmann::json sections = nlohmann::json::array();
  for (const SectionSummary& section : result.sections) {
    sections.push_back({{"label", section.label},
                        {"start", section.start},
                        {"size", section.size},
                        {"crc", section.crc}});
  }
  out["sections"] = sections;
  out["sha256"] = result.sha256;
  return out;
}

bool ReproducibleEpoch(std::int64_t& seconds, std::string& error) {
  seconds = 0;
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return true;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0) {
    error = std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + text;
    return false;
  }
  seconds = value;
  return true;
}

}  // namespace cli
