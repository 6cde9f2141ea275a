#include "package/config_documents.h"

#include <tinyxml.h>

#include "package/build_stamp.h"
#include "package/byte_file.h"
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

}  // namespace package
