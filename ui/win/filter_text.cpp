#include "ui/win/filter_text.h"

namespace win {

std::string FilterList(const std::string& filter, const platform::TextRules& rules) {
  std::string list = filter;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (rules.isLeadByte(static_cast<unsigned char>(list[i])) && i + 1 < list.size()) {
      ++i;
    } else if (list[i] == '|') {
      list[i] = '\0';
    }
  }
  return list;
}

}  // namespace win
