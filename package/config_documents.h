#pragma once

#include <string>

namespace package {

// currentconfig.xml: the build stamp of the tool and, when `clearAll` is nonzero, the order
// to clear all earlier customisation. Creates or replaces the file; returns 1 when the whole
// file was written, 0 otherwise (nothing is shown).
int WriteCurrentConfig(const std::string& path, int clearAll);

// specific.xml: the OEM model name (from the system code page, written as GBK) when
// `withModel` is nonzero. Reports nothing. A model name that has no GBK form is not written
// as anything else: no file is written at all.
void WriteSpecificConfig(int withModel, const std::string& path, const std::string& model);

// The same document from a model name that is already GBK, written as it is. True when the
// whole file was written.
bool WriteGbkSpecificConfig(int withModel, const std::string& path, const std::string& gbk);

}  // namespace package
