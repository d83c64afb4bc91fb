// Fuzz target for the XML stream's reader: any bytes as an exported project, read the way the
// importer walks elements (tags, attributes, nested children, character data), with the
// escape and hexadecimal helpers applied to what comes back. Only 106 may be raised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base/XmlStream.h"
#include "platform/MemFile.h"

namespace {

using namespace zarn;

void UseValue(const std::string& value) {
  std::string plain = XmlUnescape(value);
  Check(XmlUnescape(XmlEscapeString(plain)) == plain);
  unsigned char bytes[16];
  std::size_t stored = HexDecode(value.c_str(), bytes, sizeof bytes);
  Check(stored <= sizeof bytes && stored <= value.size() / 2);
  Check(HexDecode(HexEncode(bytes, stored).c_str(), bytes, sizeof bytes) == stored);
}

void ReadAttributes(CXmlStream& xml) {
  std::string name, value;
  for (;;) {
    xml.ReadAttribute(name, value);
    if (name.empty()) return;
    UseValue(value);
  }
}

// One element's attributes and body, up to its closing tag or the first thing the importer
// would refuse.
void ReadElement(CXmlStream& xml, int depth) {
  ReadAttributes(xml);
  std::string tag;
  for (;;) {
    xml.ReadTag(tag);
    if (tag == "/child") return;
    if (tag == "child") {
      if (depth >= 64) return;
      ReadElement(xml, depth + 1);
    } else if (!tag.empty()) {
      ReadAttributes(xml);
      if (tag.size() % 3 == 0) {  // now and then as the importer does with an unwanted tag
        xml.UnreadTag();
        xml.ReadTag(tag);
      }
    } else {
      std::string text;
      xml.ReadText(text);
      if (text.empty()) return;
      UseValue(text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file;
  file.Attach(std::vector<unsigned char>(data, data + size));
  CXmlStream xml;
  xml.Open(&file, CArchive::load);
  try {
    for (int element = 0; element < 1024; ++element) {
      int line = xml.GetLineNumber();
      std::string rest = xml.CurrentLine();
      ReadElement(xml, 0);
      if (xml.GetLineNumber() == line && xml.CurrentLine() == rest && !xml.ReadLine()) break;
    }
  } catch (const CzARNPLError& e) {
    Check(e.code == ERR_INVALID_XML);
  }
  return 0;
}
