#include "package/config_documents.h"

#include <tinyxml.h>

#include "package/build_stamp.h"
#include "package/byte_file.h"
#include "package/xml_depth.h"
#include "platform/encoding.h"
#include "platform/file_system.h"

namespace package {
namespace {

// The recorder reads the documents as GBK, whatever the system that wrote them.
void AddDeclaration(TiXmlDocument& document) {
  document.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
}

// The same bytes on every system: four-blank indents and CRLF after every line, the last
// included, written in binary so no run time adds or drops a carriage return.
bool SaveDocument(const TiXmlDocument& document, const std::string& path) {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\r\n");
  document.Accept(&printer);
  return WriteByteFile(path, printer.Str());
}

}  // namespace

// Each node handed to LinkEndChild belongs to its new parent; the document frees the tree.

int WriteCurrentConfig(const std::string& path, int clearAll) {
  TiXmlDocument document;
  AddDeclaration(document);
  auto* root = new TiXmlElement("CUR_CONFIG");
  document.LinkEndChild(root);
  auto* setTime = new TiXmlElement("SETTIME");
  const BuildStampText stamp = BuildStamp();
  setTime->SetAttribute(std::string("DATA"), stamp.date + " " + stamp.time);
  root->LinkEndChild(setTime);
  if (clearAll != 0) {
    auto* clear = new TiXmlElement("CLEAR_ALL_CUST");
    clear->SetAttribute("DATA", 1);
    root->LinkEndChild(clear);
  }
  return SaveDocument(document, path) ? 1 : 0;
}

void WriteSpecificConfig(int withModel, const std::string& path, const std::string& model) {
  std::string gbk;
  // A name GBK cannot hold would reach the recorder as some other name: better none, and
  // no older document under this name that would pass for this one either.
  if (withModel != 0 && !platform::ToGbk(model, gbk)) {
    platform::RemoveFile(path);
    return;
  }
  WriteGbkSpecificConfig(withModel, path, gbk);
}

bool WriteGbkSpecificConfig(int withModel, const std::string& path, const std::string& gbk) {
  TiXmlDocument document;
  AddDeclaration(document);
  auto* root = new TiXmlElement("OEM_CONFIG");
  document.LinkEndChild(root);
  auto* system = new TiXmlElement("SYSTEM");
  if (withModel != 0) system->SetAttribute(std::string("DEVICETYPE"), gbk);
  root->LinkEndChild(system);
  return SaveDocument(document, path);
}

namespace {

// The documents are GBK whatever they declare; the legacy encoding hands attribute bytes
// through unchanged.
const TiXmlElement* RootOf(TiXmlDocument& document, const std::string& text) {
  if (text.find('\0') != std::string::npos || !NestsWithin(text)) return nullptr;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (document.Error()) return nullptr;
  return document.RootElement();
}

}  // namespace

std::optional<std::string> ModelNameOf(const std::string& specificXml) {
  TiXmlDocument document;
  const TiXmlElement* root = RootOf(document, specificXml);
  if (root == nullptr || std::string(root->Value()) != "OEM_CONFIG") return std::nullopt;
  const TiXmlElement* system = root->FirstChildElement("SYSTEM");
  const char* model = system == nullptr ? nullptr : system->Attribute("DEVICETYPE");
  if (model == nullptr) return std::nullopt;
  std::string utf8;
  if (!platform::GbkToUtf8(model, utf8)) return std::string(model);
  return utf8;
}

std::optional<bool> ClearAllOf(const std::string& currentConfigXml) {
  TiXmlDocument document;
  const TiXmlElement* root = RootOf(document, currentConfigXml);
  if (root == nullptr || std::string(root->Value()) != "CUR_CONFIG") return std::nullopt;
  const TiXmlElement* clear = root->FirstChildElement("CLEAR_ALL_CUST");
  const char* data = clear == nullptr ? nullptr : clear->Attribute("DATA");
  return data != nullptr && std::string(data) == "1";
}

std::optional<std::string> BuildStampOf(const std::string& currentConfigXml) {
  TiXmlDocument document;
  const TiXmlElement* root = RootOf(document, currentConfigXml);
  if (root == nullptr || std::string(root->Value()) != "CUR_CONFIG") return std::nullopt;
  const TiXmlElement* setTime = root->FirstChildElement("SETTIME");
  const char* data = setTime == nullptr ? nullptr : setTime->Attribute("DATA");
  if (data == nullptr) return std::nullopt;
  std::string utf8;
  if (!platform::GbkToUtf8(data, utf8)) return std::string(data);
  return utf8;
}

}  // namespace package
