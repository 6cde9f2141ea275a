#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report_page.h"

namespace report {

// One line of the index: an image, its verdict and the page that reports it.
struct IndexEntry {
  std::string fileName;  // the image's file name
  std::string pageFile;  // the page's file name, in the index's own folder
  Verdict verdict;
  std::optional<std::string> modelName;
};

IndexEntry IndexEntryFor(const ReportPage& page, const std::string& pageFile);

// The index page listing `entries` in the order given, with a count of each verdict.
// Self-contained and reproducible like the pages it links to.
std::string RenderIndex(const std::vector<IndexEntry>& entries, const std::string& generatedAt = "");

}  // namespace report
