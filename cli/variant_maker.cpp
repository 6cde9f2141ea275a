#include "cli/variant_maker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "generate/choices.h"
#include "generate/make_image.h"
#include "generate/run_paths.h"
#include "generate/validate_selection.h"
#include "inspect/scratch_folder.h"
#include "package/in_process_reader.h"
#include "inspect/verify_image.h"
#include "package/archiver.h"
#include "package/package_layout.h"
#include "package/path_helpers.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/move_path.h"
#include "platform/same_file.h"
#include "platform/system_error.h"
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

}  // namespace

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

namespace {

VariantResult Failed(VariantResult result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return result;
}

// The workflow stops at a picture it cannot copy, but one changed after it was checked would
// still be packed: so each chosen picture is looked for in the package, at the size it had
// when it was checked.
bool PicturesArePacked(const generate::OemSelection& selection,
                       const std::vector<package::ArchiveEntry>& entries, VariantResult& result) {
  const std::pair<int, std::pair<const std::string*, const char*>> pictures[] = {
      {selection.useIdleChannel, {&selection.idleChannelPath, package::kIdleChannelName}},
      {selection.useSingleIpc, {&selection.singleIpcPath, package::kSingleIpcName}},
      {selection.useVersionLogo, {&selection.versionLogoPath, package::kVersionLogoName}},
  };
  for (const auto& picture : pictures) {
    if (picture.first != 1) continue;
    const std::string name = package::PackageEntry(picture.second.second);
    platform::FileStatus source;
    const bool sized = platform::StatPath(*picture.second.first, source);
    bool packed = false;
    for (const package::ArchiveEntry& entry : entries) {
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
  package::InProcessReader reader;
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

// Moves the finished image to `output`, looking again just before: what stands there may have
// changed while the image was made, and a batch's earlier image may stand there under
// another spelling.
bool GiveName(const std::string& image, const std::string& output,
              const generate::OemSelection& selection, OutputClaims* claims,
              VariantResult& result) {
  std::unique_lock<std::mutex> held;
  if (claims != nullptr) held = std::unique_lock<std::mutex>(claims->lock);
  std::string refusal = generate::OutputRefusal(output, selection);
  if (refusal.empty() && !generate::CheckOutputIsNotBootLogo(output, selection).ok) {
    refusal = platform::ToUtf8(output) + " is the boot logo chosen; the image needs another name";
  }
  for (std::size_t i = 0; refusal.empty() && claims != nullptr && i < claims->made.size(); ++i) {
    if (platform::SameFile(output, claims->made[i])) {
      refusal = platform::ToUtf8(output) + " is the file another variant's image was just given (" +
                platform::ToUtf8(claims->made[i]) + ")";
    }
  }
  if (!refusal.empty()) {
    result.error = refusal;
    return false;
  }
  if (!platform::MovePath(image, output, true)) {
    result.error = "cannot give the image its name " + platform::ToUtf8(output) + ": " +
                   platform::ToUtf8(platform::LastSystemError());
    return false;
  }
  if (claims != nullptr) claims->made.push_back(output);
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
  request.output = platform::TemporaryNameBeside(variant.output);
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
  if (!GiveName(request.output, variant.output, made.selection, options.claims, result)) {
    platform::RemoveFile(request.output);
    return result;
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
  const std::string value = text;
  // Digits only: no sign, blank or fraction that a looser reading would quietly drop.
  if (value.find_first_not_of("0123456789") != std::string::npos) {
    error = "SOURCE_DATE_EPOCH is not a whole number of seconds since 1970: " + value;
    return false;
  }
  const std::string latest = std::to_string(package::kLatestArchiveTimeSeconds);
  const std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size()));
  if (digits.size() > latest.size() || (digits.size() == latest.size() && digits > latest)) {
    error = "SOURCE_DATE_EPOCH is later than the archive can record (at most " + latest +
            " seconds since 1970): " + value;
    return false;
  }
  seconds = digits.empty() ? 0 : std::stoll(digits);
  return true;
}

}  // namespace cli
