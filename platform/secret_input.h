#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads one line of secret text (a passphrase) into `buffer`, without its line end, and
// gives its length in `length`. The text goes nowhere else: callers wipe `buffer` after use.
// False, with the reason in `error`, when nothing could be read or the line does not fit
// `capacity` bytes.

// From the terminal (the console on Windows) itself, whatever standard input is, after showing
// `prompt` there; what is typed is not echoed.
bool ReadSecretFromTerminal(const std::string& prompt, char* buffer, std::size_t capacity,
                            std::size_t& length, std::string& error);

// From an open file descriptor of the C run time, up to its first line end or its end.
bool ReadSecretFromDescriptor(int descriptor, char* buffer, std::size_t capacity, std::size_t& length,
                              std::string& error);

}  // namespace platform
