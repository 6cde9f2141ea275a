#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cli {

constexpr char kProgramName[] = "tarnwick-cli";

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // an image failed verification, or extraction was refused
constexpr int kExitError = 2;   // a usage error, or a file that cannot be read

// Everything every command prints goes through these, so that a name reads the same whatever
// command shows it: UTF-8 to files and pipes, UTF-16 to a Windows console.

// UTF-8 text as it is, on standard output.
void PrintOut(const std::string& utf8);
// The same, formatted as printf formats (C99 conversions, %zu and %llu among them, on both
// builds).
void PrintOutFormatted(const char* format, ...);

// A path, a model or any other text in the system's code page, as printed text: UTF-8, with
// control characters escaped, since names may come from an image or a manifest.
std::string Shown(const std::string& systemText);

// "tarnwick-cli: <what>: <why>" on standard error. `what` is a path or a word in the system's
// code page; `why` is UTF-8, as the library's reasons and the program's own words are.
void PrintError(const std::string& what, const std::string& why);

// Indented JSON and a line end on standard output. Bytes that are not UTF-8 (a path in
// another code page) are replaced rather than stopping the output.
void PrintJson(const nlohmann::json& value);

// A path as JSON text: in UTF-8 where the system's code page is another.
std::string JsonPath(const std::string& path);

}  // namespace cli
