#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cli {

constexpr char kProgramName[] = "tarnwick-cli";

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // an image failed verification, or extraction was refused
constexpr int kExitError = 2;   // a usage error, or a file that cannot be read

// "tarnwick-cli: <what>: <why>" on standard error.
void PrintError(const std::string& what, const std::string& why);

// Indented JSON and a line end on standard output. Bytes that are not UTF-8 (a path in
// another code page) are replaced rather than stopping the output.
void PrintJson(const nlohmann::json& value);

// A path as JSON text: in UTF-8 where the system's code page is another.
std::string JsonPath(const std::string& path);

}  // namespace cli
