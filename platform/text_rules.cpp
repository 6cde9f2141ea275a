#include "platform/text_rules.h"

namespace platform {
namespace {

bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool NeverLeadByte(unsigned char) { return false; }

}  // namespace

TextRules WindowsGbkRules() { return TextRules{'\\', &IsGbkLeadByte}; }
TextRules PosixUtf8Rules() { return TextRules{'/', &NeverLeadByte}; }

}  // namespace platform
