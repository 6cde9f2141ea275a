#pragma once

#include <cstddef>
#include <string>

namespace package {

// The configuration documents nest two levels deep; a document that nests far deeper is not
// one of them, and the XML parser, which recurses once per level, is never given it.
constexpr std::size_t kMaxDocumentDepth = 64;

// Whether the elements of the XML text `text` nest at most `limit` levels deep, found in one
// pass over it: comments, CDATA sections, declarations, processing instructions and quoted
// attribute values are stepped over. Text that is not XML at all passes, for the parser to
// refuse.
bool NestsWithin(const std::string& text, std::size_t limit = kMaxDocumentDepth);

}  // namespace package
