#pragma once

#include <optional>
#include <string>

namespace win {

// The window layer shows and reads every text as UTF-16. Its own texts are written in UTF-8
// and converted straight to UTF-16; the narrow texts of the workflow (paths) are in the
// system code page and go through it only on their way in and out.

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

// A narrow text of the system code page, for showing.
std::wstring WideFromSystem(const std::string& text);
// What the system's narrow ("A") functions would give for `wide`: a character the code page
// lacks becomes its default character.
std::string SystemFromWide(const std::wstring& wide);
// The same, but nothing when a character has no exact form in the system code page.
std::optional<std::string> ExactSystemFromWide(const std::wstring& wide);

}  // namespace win
