#include <windows.h>

#include "platform/text_rules.h"

namespace platform {
namespace {

// The active code page decides, as for every "A" function the tool calls.
bool IsActiveCodePageLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

TextRules NativeRules() { return TextRules{'\\', &IsActiveCodePageLeadByte}; }

}  // namespace platform
