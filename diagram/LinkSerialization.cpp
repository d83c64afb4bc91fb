// Links: the binary record and the XML element, with the points and both decorator lists. A
// read link has at least two points, so every rule that takes its first and last point holds.
#include <new>
#include <string>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Link.h"
#include "model/InstanceXml.h"
#include "platform/Format.h"

namespace zarn {

namespace {

// Any nonzero value becomes 1, so the flag members hold only 0 or 1 after a read.
std::uint8_t AsFlag(std::int64_t value) { return value != 0 ? 1 : 0; }

}  // namespace

// A resolved end gives its instance's own oid. A link that was read but not yet resolved has null
// ends, so the stored oid is used and saving it again keeps the reference.
std::uint32_t CLink::EndOid(LinkEnd end) const {
  const CInstance* instance = end == LinkEnd::kSource ? source_ : destination_;
  return instance ? instance->GetOid() : GetStoredOid(end);
}

// --- Binary --------------------------------------------------------------------------------

void CLink::SerializeBinary(CDataStream& stream) {
  // Storing and reading must handle the same fields in the same order, beginning with the base
  // record, since nothing in this record names its fields.
  CDrawable::SerializeBinary(stream);
  // Both directions walk these two tables, so their order is part of the stored format and moving
  // an entry would make existing records read wrongly.
  std::uint8_t* const bytes[] = {&sRestrict_, &dRestrict_, &sStick_, &dStick_};
  std::int32_t* const numbers[] = {&penWidth_, &lineStyle_, &sourceStyle_, &destinationStyle_};
  if (stream.IsStoring()) {
    for (const DecoratorList* list : {&sourceDecorators_, &destinationDecorators_}) {
      stream.WriteInt(static_cast<std::int32_t>(list->size()));
      for (const auto& decorator : *list) decorator->SerializeBinary(stream);
    }
    // Points are flattened to x, y, x, y. The cast to unsigned keeps the bits, so -1 is stored as
    // 4294967295 and the cast on reading turns it back into -1.
    std::vector<std::uint32_t> coordinates;
    coordinates.reserve(points_.size() * 2);
    for (const CPoint& point : points_) {
      coordinates.push_back(static_cast<std::uint32_t>(point.x));
      coordinates.push_back(static_cast<std::uint32_t>(point.y));
    }
    stream.WriteDwordArray(coordinates);
    for (const std::uint8_t* byte : bytes) stream.WriteByte(*byte);
    for (const std::int32_t* number : numbers) stream.WriteInt(*number);
    stream.WriteInt(static_cast<std::int32_t>(EndOid(LinkEnd::kSource)));
    stream.WriteInt(static_cast<std::int32_t>(EndOid(LinkEnd::kDestination)));
    return;
  }
  ReadDecorators(stream, sourceDecorators_);
  ReadDecorators(stream, destinationDecorators_);
  std::vector<std::uint32_t> coordinates;
  stream.ReadDwordArray(coordinates);
  // Every rule on the ends takes the first and the last point.
  if (coordinates.size() < 4 || coordinates.size() % 2 != 0)
    throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
  // The points are built aside and swapped in only after the count has been checked, so a bad
  // count leaves the old points in place.
  std::vector<CPoint> points(coordinates.size() / 2);
  for (std::size_t k = 0; k < points.size(); ++k) {
    points[k] = {static_cast<std::int32_t>(coordinates[2 * k]),
                 static_cast<std::int32_t>(coordinates[2 * k + 1])};
  }
  points_.swap(points);
  for (std::uint8_t* byte : bytes) *byte = AsFlag(stream.ReadByte());
  for (std::int32_t* number : numbers) *number = stream.ReadInt();
  // Only the oids come from the record. Both ends stay null until ResolveEnds looks the oids up,
  // which also lays the link out; here just the length is refreshed.
  sourceOid_ = stream.ReadDword();
  destinationOid_ = stream.ReadDword();
  source_ = nullptr;
  destination_ = nullptr;
  UpdateLength();
}

void CLink::ReadDecorators(CDataStream& stream, DecoratorList& list) {
  list.clear();
  const std::int32_t count = stream.ReadInt();
  // Counting a negative number down would take four thousand million reads.
  if (count < 0) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
  for (std::int32_t i = 0; i < count; ++i) {
    auto decorator = std::make_unique<CLinkDecorator>();
    // The record is consumed before the decorator is kept, so dropping one still leaves the stream
    // at the start of the next.
    decorator->SerializeBinary(stream);
    try {
      list.push_back(std::move(decorator));
    } catch (const std::bad_alloc&) {
      // dropped, as a decorator that cannot be kept is
    }
  }
}

// --- XML -----------------------------------------------------------------------------------

void CLink::SerializeXml(CXmlStream& stream) {
  // Pairs an attribute name with the address of its value, so one table serves both writing and
  // reading.
  struct Signed {
    const char* name;
    std::int32_t* field;
  };
  // The four flags are bytes while the table points at 32-bit numbers, so they travel through
  // local copies. A failed read therefore leaves the flag members as they were.
  std::int32_t sRestrict = sRestrict_, dRestrict = dRestrict_, sStick = sStick_, dStick = dStick_;
  const Signed attributes[] = {{"s_restrict", &sRestrict},     {"d_restrict", &dRestrict},
                               {"s_stick", &sStick},           {"d_stick", &dStick},
                               {"width", &penWidth_},          {"linestyle", &lineStyle_},
                               {"sourcestyle", &sourceStyle_}, {"deststyle", &destinationStyle_}};
  if (stream.IsStoring()) {
    for (const Signed& attribute : attributes)
      WriteXmlSigned(stream, attribute.name, *attribute.field);
    WriteXmlUnsigned(stream, "Source", EndOid(LinkEnd::kSource));
    WriteXmlUnsigned(stream, "Dest", EndOid(LinkEnd::kDestination));
    CDrawable::SerializeXml(stream);
    WriteXmlContent(stream);
    return;
  }
  for (const Signed& attribute : attributes)
    ReadXmlCheckedInteger(stream, attribute.name, *attribute.field);
  // Testing for nonzero instead of narrowing matters for values such as 256, which would become 0
  // as a byte but gives 1 here.
  sRestrict_ = AsFlag(sRestrict);
  dRestrict_ = AsFlag(dRestrict);
  sStick_ = AsFlag(sStick);
  dStick_ = AsFlag(dStick);
  ReadXmlCheckedUnsigned(stream, "source", sourceOid_);
  ReadXmlCheckedUnsigned(stream, "dest", destinationOid_);
  source_ = nullptr;
  destination_ = nullptr;
  // The base reads after the link's own attributes and before the points and decorators, the same
  // order in which they are written.
  CDrawable::SerializeXml(stream);
  ReadXmlPoints(stream);
  ReadXmlDecorators(stream);
  UpdateLength();
}

// Writes all points, then the source decorators, then the destination ones. The reader relies on
// this sequence, so the groups must not be mixed.
void CLink::WriteXmlContent(CXmlStream& stream) const {
  stream.WriteString("\n");
  stream.Indent();
  for (const CPoint& point : points_) {
    stream.WriteIndent();
    stream.WriteString(Format("<POINT x=\"%lu\" y=\"%lu\"/>\n", static_cast<std::uint32_t>(point.x),
                              static_cast<std::uint32_t>(point.y)));
  }
  stream.WriteString("\n");
  for (auto [list, tag] : {std::pair{&sourceDecorators_, "<s_decor"},
                           std::pair{&destinationDecorators_, "<d_decor"}}) {
    for (const auto& decorator : *list) {
      stream.WriteIndent();
      stream.WriteString(tag);
      // The decorator writes itself between the opening of the tag and the closing "/>".
      decorator->SerializeXml(stream);
      stream.WriteString("/>\n");
    }
  }
  stream.Outdent();
  stream.WriteString("\n");
}

// Reads points until another tag turns up, then hands that tag back so that ReadXmlDecorators can
// start with it. The points are replaced only when at least two were found; otherwise the read
// fails with ERR_INVALID_XML.
void CLink::ReadXmlPoints(CXmlStream& stream) {
  std::vector<CPoint> points;
  std::string tag;
  for (stream.ReadTag(tag); tag == "point"; stream.ReadTag(tag)) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    ReadXmlCheckedUnsigned(stream, "x", x);
    ReadXmlCheckedUnsigned(stream, "y", y);
    // Negative coordinates arrive as large unsigned numbers, and the cast restores their sign.
    points.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  }
  stream.UnreadTag();
  if (points.size() < 2) throw CzARNPLError(ERR_INVALID_XML);
  points_.swap(points);
}

// One tag read ahead is carried through both loops: the tag that ends the source group is the
// first one tested for the destination group. A source decorator after a destination one is thus
// not taken but left for the caller.
void CLink::ReadXmlDecorators(CXmlStream& stream) {
  sourceDecorators_.clear();
  destinationDecorators_.clear();
  std::string tag;
  stream.ReadTag(tag);
  for (auto [list, name] :
       {std::pair{&sourceDecorators_, "s_decor"}, std::pair{&destinationDecorators_, "d_decor"}}) {
    for (; tag == name; stream.ReadTag(tag)) {
      auto decorator = std::make_unique<CLinkDecorator>();
      decorator->SerializeXml(stream);
      list->push_back(std::move(decorator));
    }
  }
  // The tag that matched neither group goes back to the stream; with no decorators at all that is
  // the first tag read.
  stream.UnreadTag();
}

}  // namespace zarn
