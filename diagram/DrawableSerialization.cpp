// Drawables: the binary record fields and the XML attributes of the geometry.
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Drawable.h"
#include "model/InstanceXml.h"

namespace zarn {

void CDrawable::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  // One list serves both directions and its order is the record layout, so reordering it would
  // misread existing records. Both x edges precede the y edges here, unlike in the XML table.
  std::int32_t* const edges[] = {&x1_, &x2_, &y1_, &y2_, &z1_, &z2_,
                                 &minW_, &minH_, &maxW_, &maxH_};
  if (stream.IsStoring()) {
    for (const std::int32_t* field : edges) stream.WriteInt(*field);
    stream.WriteInt(static_cast<std::int32_t>(bg_));
    stream.WriteInt(static_cast<std::int32_t>(fg_));
    stream.WriteInt(linkMove_);
    stream.WriteByte(flags_);
    return;
  }
  // Called before z1_ and z2_ are overwritten by the loop below.
  NoteZOrderChange();
  for (std::int32_t* field : edges) *field = stream.ReadInt();
  bg_ = stream.ReadDword();
  fg_ = stream.ReadDword();
  linkMove_ = stream.ReadInt();
  flags_ = stream.ReadByte();
}

// The drawable's own attributes come before the base class's, the reverse of the binary record.
void CDrawable::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring())
    WriteXml(stream);
  else
    ReadXml(stream);
  CInstance::SerializeXml(stream);
}

// The signed attributes in their stored order, which the reader requires.
struct CDrawable::XmlSigned {
  const char* name;
  // A member pointer lets the writer and the reader walk the same table, so their order cannot
  // drift apart.
  std::int32_t CDrawable::*field;
};

const CDrawable::XmlSigned CDrawable::kXmlSigned[] = {
    {"x1", &CDrawable::x1_},       {"y1", &CDrawable::y1_},       {"x2", &CDrawable::x2_},
    {"y2", &CDrawable::y2_},       {"z1", &CDrawable::z1_},       {"z2", &CDrawable::z2_},
    {"min_w", &CDrawable::minW_},  {"min_h", &CDrawable::minH_},  {"max_w", &CDrawable::maxW_},
    {"max_h", &CDrawable::maxH_},
};

void CDrawable::WriteXml(CXmlStream& stream) const {
  for (const XmlSigned& attribute : kXmlSigned)
    WriteXmlSigned(stream, attribute.name, this->*attribute.field);
  WriteXmlUnsigned(stream, "bg_col", bg_);
  WriteXmlUnsigned(stream, "fg_col", fg_);
  // Stored as unsigned, so -1 is written as 4294967295; ReadXml casts it back.
  WriteXmlUnsigned(stream, "link_move", static_cast<std::uint32_t>(linkMove_));
  WriteXmlSigned(stream, "flags", flags_);
}

// Must read in exactly the order WriteXml writes, including the four attributes after the table.
void CDrawable::ReadXml(CXmlStream& stream) {
  NoteZOrderChange();
  for (const XmlSigned& attribute : kXmlSigned)
    ReadXmlCheckedInteger(stream, attribute.name, this->*attribute.field);
  ReadXmlCheckedUnsigned(stream, "bg_col", bg_);
  ReadXmlCheckedUnsigned(stream, "fg_col", fg_);
  std::uint32_t side = 0;
  ReadXmlCheckedUnsigned(stream, "link_move", side);
  linkMove_ = static_cast<std::int32_t>(side);
  // The flags are a single byte, so they are read through a wider integer and then narrowed.
  std::int32_t flags = 0;
  ReadXmlCheckedInteger(stream, "flags", flags);
  flags_ = static_cast<std::uint8_t>(flags);
}

}  // namespace zarn
