#pragma once

#include <vector>

#include "tests/report/sample_pages.h"

namespace report_samples {

// Pictures that look like what a recorder shows, drawn by stb's writer: a boot screen for a
// JPEG, a framed pattern whose single pixels show when magnified for a BMP. Empty when the
// writer fails.
std::vector<unsigned char> MakeSamplePicture(PictureKind kind, unsigned width, unsigned height,
                                             unsigned variant);

}  // namespace report_samples
