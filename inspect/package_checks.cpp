#include "inspect/package_checks.h"

#include <tinyxml.h>

namespace inspect {
namespace {

constexpr char kCurrentConfig[] = "cust/currentconfig.xml";
constexpr char kSpecific[] = "cust/specific.xml";

const ArchiveEntry* FindFile(const std::vector<ArchiveEntry>& entries, const std::string& name) {
  for (const ArchiveEntry& entry : entries) {
    if (entry.name == name && !entry.folder) return &entry;
  }
  return nullptr;
}

void CheckEntries(const std::vector<ArchiveEntry>& entries, Findings& findings) {
  for (const ArchiveEntry& entry : entries) {
    const std::string unsafe = UnsafeEntryReason(entry);
    if (!unsafe.empty()) {
      findings.push_back({"archive-entry", "\"" + entry.name + "\" " + unsafe});
    } else if (!InPackageFolder(entry)) {
      findings.push_back({"archive-entry", "\"" + entry.name + "\" is not under cust/"});
    }
  }
}

struct Document {
  const ArchiveEntry* entry;
  const char* check;
};

// Both documents are read in one pass of the archiver: every pass starts it anew.
void CheckDocuments(ArchiveReader& reader, const std::string& archive,
                    const std::vector<Document>& documents, PackageCheck& result) {
  std::vector<ArchiveEntry> wanted;
  std::vector<const Document*> read;
  for (const Document& document : documents) {
    const ArchiveEntry& entry = *document.entry;
    if (entry.size > kMaxDocumentSize) {
      result.findings.push_back({document.check,
                                 entry.name + " is " + std::to_string(entry.size) +
                                     " bytes, too large for a configuration document"});
      continue;
    }
    wanted.push_back(entry);
    read.push_back(&document);
  }
  std::vector<std::string> bytes;
  std::string error;
  const bool readable = reader.ReadEntries(archive, result.entries, wanted, bytes, error);
  for (std::size_t i = 0; i < read.size(); ++i) {
    const ArchiveEntry& entry = *read[i]->entry;
    if (!readable) {
      result.findings.push_back({read[i]->check, entry.name + " cannot be unpacked: " + error});
      continue;
    }
    const std::string problem = XmlProblem(bytes[i]);
    if (!problem.empty()) {
      result.findings.push_back({read[i]->check, entry.name + " is not well-formed XML: " + problem});
    }
  }
}

}  // namespace

std::string XmlProblem(const std::string& text) {
  if (text.find('\0') != std::string::npos) return "it holds a zero byte";
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (document.Error()) {
    return std::string(document.ErrorDesc()) + " (line " + std::to_string(document.ErrorRow()) +
           ", column " + std::to_string(document.ErrorCol()) + ")";
  }
  if (document.RootElement() == nullptr) return "it has no root element";
  return std::string();
}

PackageCheck CheckPackage(ArchiveReader& reader, const std::string& archive) {
  PackageCheck result;
  const ArchiveListing listing = reader.List(archive);
  if (listing.status == ArchiveListing::Status::ToolFailed) {
    result.toolFailed = true;
    result.toolError = listing.error;
    return result;
  }
  if (listing.status == ArchiveListing::Status::NotAnArchive) {
    result.findings.push_back({"archive-format", "tgz is not a 7z archive" +
                                                     (listing.error.empty() ? std::string()
                                                                            : ": " + listing.error)});
    return result;
  }
  result.listed = true;
  result.entries = listing.entries;
  CheckEntries(result.entries, result.findings);
  std::vector<Document> documents;
  if (const ArchiveEntry* current = FindFile(result.entries, kCurrentConfig)) {
    documents.push_back({current, "package-currentconfig"});
  } else {
    result.findings.push_back({"package-currentconfig", std::string(kCurrentConfig) + " is missing"});
  }
  if (const ArchiveEntry* specific = FindFile(result.entries, kSpecific)) {
    documents.push_back({specific, "package-specific"});
  }
  CheckDocuments(reader, archive, documents, result);
  return result;
}

}  // namespace inspect
