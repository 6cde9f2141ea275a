#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An extended dialog template (DLGTEMPLATEEX) read from resource bytes. Texts are converted
// to UTF-8; a class or text given as an ordinal is written "#<number>".
namespace ui_driver {

struct TemplateItem {
  std::int32_t id = 0;
  std::string className;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
};

struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string caption;
  int pointSize = 0;
  int weight = 0;
  bool italic = false;
  int charSet = 0;
  std::string typeface;
  std::vector<TemplateItem> items;
};

// False when the bytes are not a well-formed extended template.
bool ParseDialogTemplate(const unsigned char* data, std::size_t size, DialogTemplate& out);

// UTF-16 to UTF-8.
std::string Utf8(const std::wstring& text);

}  // namespace ui_driver
