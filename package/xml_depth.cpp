#include "package/xml_depth.h"

namespace package {
namespace {

// The index just past `terminator` found from `from`, or the text's end.
std::size_t After(const std::string& text, std::size_t from, const char* terminator) {
  const std::size_t at = text.find(terminator, from);
  return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
}

// The index just past the '>' that closes the tag opened at `from`, quoted values skipped;
// `selfClosing` tells whether it ends in "/>".
std::size_t TagEnd(const std::string& text, std::size_t from, bool& selfClosing) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      selfClosing = i > from && text[i - 1] == '/';
      return i + 1;
    }
  }
  selfClosing = false;
  return text.size();
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

bool NestsWithin(const std::string& text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    if (StartsWith(text, i, "<!--")) {
      i = After(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = After(text, i + 9, "]]>");
    } else if (StartsWith(text, i, "<?")) {
      i = After(text, i + 2, "?>");
    } else if (StartsWith(text, i, "<!")) {
      i = After(text, i + 2, ">");
    } else if (StartsWith(text, i, "</")) {
      if (depth > 0) --depth;
      i = After(text, i + 2, ">");
    } else {
      bool selfClosing = false;
      i = TagEnd(text, i + 1, selfClosing);
      if (!selfClosing && ++depth > limit) return false;
    }
  }
  return true;
}

}  // namespace package
