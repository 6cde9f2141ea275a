#pragma once

#include "inspect/finding.h"
#include "inspect/header_view.h"

namespace inspect {

// Everything about an image that its header and length alone tell: the header's length, CRC,
// magic, recorded file size, the sum of the section sizes, the zero word and tail, and that
// the present sections lie inside the file one after the other in flag order from the end of
// the header, without gaps or overlaps. Each problem is one finding; none stops the others.
Findings CheckHeader(const HeaderView& view);

}  // namespace inspect
