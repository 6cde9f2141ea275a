#pragma once

#include <optional>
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

// The readers, for documents taken back out of a package. The documents hold GBK whatever
// they declare; a document that is not well-formed gives nothing.

// The OEM model name that specific.xml sets, in UTF-8; absent when the document sets none.
// Bytes that are not GBK are kept as they are, for the reader to show as replacement
// characters.
std::optional<std::string> ModelNameOf(const std::string& specificXml);

// Whether currentconfig.xml orders all earlier customisation cleared; absent when the
// document is not well-formed.
std::optional<bool> ClearAllOf(const std::string& currentConfigXml);

// When the tool that made currentconfig.xml was built, as the document records it (bytes that
// are not GBK kept as they are); absent when it records none.
std::optional<std::string> BuildStampOf(const std::string& currentConfigXml);

}  // namespace package
