#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "variants/make_variant.h"

namespace cli {

using variants::Variant;
using variants::VariantOptions;
using variants::VariantResult;

// Why a variant stopped, in the command line's words (UTF-8).
std::string DescribeStop(const variants::Stop& stop);

// Picture findings that did not stop a variant, each worded as the picture check words it.
std::vector<std::string> DescribeFindings(const std::vector<variants::PictureFinding>& findings);

// The machine-readable summary of one variant.
nlohmann::json VariantJson(const Variant& variant, const VariantResult& result);

// The epoch reproducible runs take: SOURCE_DATE_EPOCH when set (false when it is not a
// plain number of seconds, or later than the archive can record), else 0.
bool ReproducibleEpoch(std::int64_t& seconds, std::string& error);

}  // namespace cli
