#pragma once

namespace report {

// The one style sheet of report and index pages, inlined into each page: screen, narrow
// screens and A4 print.
const char* PageStyle();

}  // namespace report
