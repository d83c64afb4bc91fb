// The XML element bodies of texts, text tags, values, URLs and embedded relationships. Rich
// texts have none of their own: their bytes are not exported.
#include <new>

#include "base/XmlStream.h"
#include "model/ContentInstances.h"
#include "model/InstanceXml.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {

// Carries each content instance between its members and its XML element, with one function for
// both directions that branches on whether the stream is storing. A class's own attributes come
// ahead of the base class's part, and its character data or value element comes after it, since
// XML takes attributes only in the start tag. Each reading path takes the pieces in the order its
// storing path writes them, so a change to one needs the same change in the other.
void CTextInstance::SerializeXml(CXmlStream& stream) {
  CInstance::SerializeXml(stream);
  if (stream.IsStoring())
    WriteXmlCharacterData(stream, text_);
  else
    ReadXmlCharacterData(stream, text_);
}

void CTextTag::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlSigned(stream, "visible", visible_ ? 1 : 0);
    CInstance::SerializeXml(stream);
    WriteXmlCharacterData(stream, text_);
    return;
  }
  // Goes through an int32 because the member is a single byte; any non-zero number, say 5, ends up
  // as 1.
  std::int32_t visible = visible_;
  ReadXmlIntegerAttribute(stream, "visible", visible);
  visible_ = visible != 0 ? 1 : 0;
  CInstance::SerializeXml(stream);
  ReadXmlCharacterData(stream, text_);
}

void CValueInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlUnsigned(stream, "type", value_.Type());
    CInstance::SerializeXml(stream);
    // Qualified, as the plain name would find this member function and hide the free one for
    // script values.
    zarn::SerializeXml(value_, stream);
    return;
  }
  std::uint32_t type = value_.Type();
  ReadXmlUnsignedAttribute(stream, "type", type);
  // The flags decide how the value element is read: flags of no value type are damage.
  if (!IsLegalValueType(type)) throw CzARNPLError(ERR_INVALID_XML);
  CInstance::SerializeXml(stream);
  try {
    // Replaces the type's default value with a fresh one of the stored type before the value
    // element is read into it.
    Retype(static_cast<value_type_t>(type));
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
  zarn::SerializeXml(value_, stream);
}

void CUrlInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlUnsigned(stream, "service_type", serviceType_);
    WriteXmlAttribute(stream, "url", url_);
    CInstance::SerializeXml(stream);
    return;
  }
  ReadXmlUnsignedAttribute(stream, "service_type", serviceType_);
  url_ = ReadXmlStringAttribute(stream, "url");
  CInstance::SerializeXml(stream);
}

void CEmbeddedRel::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlSigned(stream, "start_pos", startPos_);
    WriteXmlAttribute(stream, "font", font_);
    WriteXmlSigned(stream, "font_size", fontSize_);
    WriteXmlSigned(stream, "style", style_);
    WriteXmlUnsigned(stream, "fg_col", fgColour_);
    WriteXmlAttribute(stream, "old_font", oldFont_);
    WriteXmlSigned(stream, "old_font_size", oldFontSize_);
    WriteXmlSigned(stream, "old_style", oldStyle_);
    WriteXmlUnsigned(stream, "old_fg_col", oldFgColour_);
    CRelationship::SerializeXml(stream);
    return;
  }
  // Members are set directly, not through SetFont and its like, which would also mark attributes
  // as given. The stored style already holds those marks: 17 is kItalic (1) plus kFontGiven (16).
  ReadXmlIntegerAttribute(stream, "start_pos", startPos_);
  font_ = ReadXmlStringAttribute(stream, "font");
  ReadXmlIntegerAttribute(stream, "font_size", fontSize_);
  ReadXmlIntegerAttribute(stream, "style", style_);
  ReadXmlUnsignedAttribute(stream, "fg_col", fgColour_);
  oldFont_ = ReadXmlStringAttribute(stream, "old_font");
  ReadXmlIntegerAttribute(stream, "old_font_size", oldFontSize_);
  ReadXmlIntegerAttribute(stream, "old_style", oldStyle_);
  ReadXmlUnsignedAttribute(stream, "old_fg_col", oldFgColour_);
  CRelationship::SerializeXml(stream);
  endPos_ = -1;
  flag_ = 1;
}

}  // namespace zarn
