#pragma once

#include <cstdint>
#include <string>

namespace report {


// The document up to and including <body>, with the style sheet inlined. Pages load nothing
// and run nothing: the policy allows only inline style and pictures from data URIs.
std::string DocumentStart(const std::string& escapedTitle);
// The footer, naming the command that made the page, and the end of the document;
// `escapedStamp` is shown when not empty.
std::string DocumentEnd(const std::string& escapedStamp, const char* command = "report");

}  // namespace report
