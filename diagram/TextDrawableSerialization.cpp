// Text drawables: the binary record and the XML element with a "td_item" per line.
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/TextDrawable.h"
#include "model/InstanceXml.h"

namespace zarn {

// Stores and loads a text drawable as a binary record or an XML element, with one method serving
// both directions. The base class's part comes first in the binary form, but between the
// attributes and the lines in XML. After loading, both forms rebuild the font and lay the text out
// again, since neither result is stored.
void CTextDrawable::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteStringArray(lines_);
    stream.WriteString(fontName_);
    stream.WriteInt(fontSize_);
    stream.WriteInt(style_);
    stream.WriteInt(angle_);
    return;
  }
  // The reads must keep the order of the writes above, as the record holds no field names.
  stream.ReadStringArray(lines_);
  stream.ReadString(fontName_);
  fontSize_ = stream.ReadInt();
  style_ = stream.ReadInt();
  angle_ = stream.ReadInt();
  RebuildFont();
  Layout(false, false);
}

void CTextDrawable::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlAttribute(stream, "font", fontName_);
    WriteXmlSigned(stream, "font_size", fontSize_);
    WriteXmlSigned(stream, "style", style_);
    WriteXmlSigned(stream, "angle", angle_);
    CDrawable::SerializeXml(stream);
    stream.Indent();
    for (const std::string& line : lines_) {
      stream.WriteString("\n");
      stream.WriteIndent();
      stream.WriteString("<td_item>");
      WriteXmlCharacterData(stream, line);
      stream.WriteString("</td_item>\n");
    }
    stream.Outdent();
    return;
  }
  fontName_ = ReadXmlStringAttribute(stream, "font");
  ReadXmlIntegerAttribute(stream, "font_size", fontSize_);
  ReadXmlIntegerAttribute(stream, "style", style_);
  ReadXmlIntegerAttribute(stream, "angle", angle_);
  RebuildFont();
  // The base is read after the attributes and before the items, the place where storing wrote it.
  CDrawable::SerializeXml(stream);
  // Loading replaces the lines that were there instead of adding to them.
  lines_.clear();
  std::string tag;
  for (stream.ReadTag(tag); tag == "td_item"; stream.ReadTag(tag)) {
    std::string line;
    ReadXmlCharacterData(stream, line);
    lines_.push_back(std::move(line));
    stream.ReadTag(tag);
    if (tag != "/td_item") throw CzARNPLError(ERR_INVALID_XML);
  }
  // The tag that ended the loop belongs to the enclosing reader, so it is put back.
  stream.UnreadTag();
  Layout(false, false);
}

}  // namespace zarn
