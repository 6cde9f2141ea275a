#pragma once

#include <optional>
#include <string>

#include "report/report_page.h"

namespace image_report {

// The OEM model name that specific.xml sets, in UTF-8 (the document holds it in GBK); absent
// when the document sets none or is not well-formed. Bytes that are not GBK are kept as they
// are, for the page to show as replacement characters.
std::optional<std::string> ModelNameOf(const std::string& specificXml);

// Whether currentconfig.xml orders all earlier customisation cleared: Unknown when the
// document is not well-formed.
report::ClearAll ClearAllOf(const std::string& currentConfigXml);

// When the tool that made currentconfig.xml was built, as the document records it (bytes that
// are not GBK kept as they are); absent when it records none or is not well-formed.
std::optional<std::string> BuildStampOf(const std::string& currentConfigXml);

}  // namespace image_report
