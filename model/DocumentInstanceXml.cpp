// The XML element bodies of documents and text boxes: the oid counter on every document, the
// five texts of a text box.
#include <algorithm>
#include <vector>

#include "base/XmlStream.h"
#include "model/DocumentInstance.h"
#include "model/InstanceXml.h"
#include "model/PreorderWalk.h"

namespace zarn {
namespace {

}  // namespace

void CDocumentInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlUnsigned(stream, "next_oid", nextOid_);
    CInstance::SerializeXml(stream);
    return;
  }
  std::string counter;
  stream.ReadExpectedAttribute("next_oid", counter);
  // Only a top document's counter hands oids out; a nested one's is kept as it stands.
  if (IsTopLevelDocument()) {
    ScanXmlOid(stream, "next_oid", counter, nextOid_);
  } else {
    ScanXmlUnsignedInRange(stream, "next_oid", counter, nextOid_);
  }
  // Every child read takes a new oid from here before its stored one replaces it, so the
  // counter ends above the stored one (at the last oid at most); a damaged file may still
  // name larger oids.
  CInstance::SerializeXml(stream);
  if (IsTopLevelDocument()) nextOid_ = std::max(nextOid_, LargestOidInSubtree(*this));
}

void CTextBox::SerializeXml(CXmlStream& stream) {
  struct Field {
    const char* name;
    std::string* text;
  };
  const Field fields[] = {
      {"font", &font_}, {"url", &url_}, {"body", &body_}, {"title", &title_}, {"script", &script_}};
  if (stream.IsStoring()) {
    for (const Field& field : fields) WriteXmlAttribute(stream, field.name, *field.text);
    CDocumentInstance::SerializeXml(stream);
    return;
  }
  std::string name, value;
  for (const Field& field : fields) {
    stream.ReadAttribute(name, value);
    if (name != field.name) throw CzARNPLError(ERR_INVALID_XML);
    *field.text = XmlUnescape(value);
  }
  CDocumentInstance::SerializeXml(stream);
}

}  // namespace zarn
