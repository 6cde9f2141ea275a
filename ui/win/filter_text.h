#pragma once

#include <string>

namespace win {

// Turns a file-dialog filter written as "description|pattern|...||" into the list of
// zero-terminated strings the system's file dialogs take: every "|" becomes a zero. In UTF-16
// no character hides a bar inside it, as the second byte of a GBK character can.
std::wstring FilterList(const std::wstring& filter);

}  // namespace win
