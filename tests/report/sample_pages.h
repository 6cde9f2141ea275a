#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/report_page.h"

namespace report_samples {

enum class PictureKind { Jpeg, Bmp };
// Makes the bytes of a picture of the given kind and size; `variant` tells pictures of the
// same size apart.
using PictureMaker = std::function<std::vector<unsigned char>(PictureKind kind, unsigned width,
                                                              unsigned height, unsigned variant)>;

// A good image: model, 1280 x 720 logo, the three bitmaps at their default sizes, sections
// whose CRCs match.
report::ReportPage GoodPage(const PictureMaker& make);

// A damaged image: a logo of the wrong size, a CRC mismatch, a section running past the end
// of the file, a bitmap of another size, one bitmap missing, and a hostile model name.
report::ReportPage DamagedPage(const PictureMaker& make);

// The hostile texts DamagedPage carries, for tests that look for them.
extern const char* const kHostileModel;
extern const char* const kHostileFileName;
extern const char* const kHostileReason;

}  // namespace report_samples
