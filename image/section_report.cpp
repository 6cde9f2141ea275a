#include "image/section_report.h"

#include <cstdio>

namespace image {
namespace {

void print_value(const char* name, std::uint32_t value) {
  // '#' has no meaning for a decimal conversion, so the decimal column is written without it;
  // the printed text is the same.
  std::printf("%-20s\t%-#20x\t%-20u\n", name, value, value);
}

}  // namespace

void print_section_info(const char* label, std::uint32_t start, std::uint32_t size,
                        std::uint32_t crc) {
  std::printf("----------------------%s----------------------\n", label);
  print_value("start", start);
  print_value("size", size);
  print_value("crc", crc);
}

}  // namespace image
