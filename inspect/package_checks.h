#pragma once

#include <string>
#include <vector>

#include "inspect/archive_reader.h"
#include "inspect/finding.h"

namespace inspect {

// Configuration documents larger than this are not read: the real ones are a few hundred
// bytes, and an archive may claim any size.
constexpr std::uint64_t kMaxDocumentSize = 1u << 20;

struct PackageCheck {
  bool toolFailed = false;  // the archiver could not be run: no verdict on the contents
  std::string toolError;
  bool listed = false;
  std::vector<ArchiveEntry> entries;
  Findings findings;
};

// The customisation archive's contents: a 7z archive whose entries all lie under cust/ and
// are safe to unpack, holding cust/currentconfig.xml, well-formed, and, when present,
// cust/specific.xml, well-formed.
PackageCheck CheckPackage(ArchiveReader& reader, const std::string& archive);

// Why `text` is not a well-formed XML document, or empty when it is.
std::string XmlProblem(const std::string& text);

}  // namespace inspect
