#pragma once

#include <string>

#include "report/report_page.h"

namespace report {

// One self-contained HTML page (UTF-8) for one image: pictures embedded as data URIs, no
// scripts, no outside files. The same page data always gives the same bytes.
std::string RenderPage(const ReportPage& page);

}  // namespace report
