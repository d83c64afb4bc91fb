// The content instances: defaults from their types, their stored fields, the value re-typing
// and the URL check.
#include "model/ContentInstances.h"

#include <algorithm>
#include <array>
#include <new>

#include "base/DataStream.h"
#include "model/MetaContentTypes.h"
#include "platform/Url.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {
namespace {

// The cast keeps all 32 bits, so 0xFFFFFFFF goes to WriteInt as -1. The load branches fetch these
// fields with ReadDword, which hands them back unsigned.
void WriteDword(CDataStream& stream, std::uint32_t value) {
  stream.WriteInt(static_cast<std::int32_t>(value));
}

// The types of the value-type names ("int", "int[]", "bool", ..., "string"); oid has no
// stored form and is no VALUE type.
constexpr std::array<std::uint32_t, 10> kLegalValueTypes{
    SV_INTEGER, 0x10100, SV_BOOL, 0x14000, SV_REAL, 0x10200, SV_DATE, 0x11000, SV_CHAR, SV_STRING,
};

// The first service bit set, in the order the check tests them, and the schemes it accepts.
struct ServiceSchemes {
  // A service with a single scheme repeats it in second, so IsValid can compare against both
  // without a special case. Only HTTP uses two different ones.
  std::uint32_t bit;
  UrlScheme first;
  UrlScheme second;
};

// The order decides when several bits are set: with the FTP and HTTP bits both on, the FTP row is
// met first and an http address is refused.
constexpr std::array<ServiceSchemes, 5> kServiceOrder{{
    {CUrlInstance::kServiceFtp, UrlScheme::kFtp, UrlScheme::kFtp},
    {CUrlInstance::kServiceHttp, UrlScheme::kHttp, UrlScheme::kHttps},
    {CUrlInstance::kServiceGopher, UrlScheme::kGopher, UrlScheme::kGopher},
    {CUrlInstance::kServiceMail, UrlScheme::kMailto, UrlScheme::kMailto},
    {CUrlInstance::kServiceFile, UrlScheme::kFile, UrlScheme::kFile},
}};

// Each instantiation is a plain function whose address can be given to SetInstanceFactory. The
// third argument is ignored because the content constructors take only type, parent and owner.
template <class ContentClass>
CInstance* MakeContent(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new ContentClass(&type, parent, owner);
}

}  // namespace

// --- CRichText -----------------------------------------------------------------------------

CRichText::CRichText(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {}

CRichText::~CRichText() = default;

// After the base part come a 32-bit byte count and the raw bytes. Loading replaces the old bytes,
// and a count of 0 leaves the text empty.
void CRichText::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    WriteDword(stream, static_cast<std::uint32_t>(bytes_.size()));
    if (!bytes_.empty()) stream.Write(bytes_.data(), bytes_.size());
    return;
  }
  bytes_.clear();
  const std::uint32_t size = stream.ReadDword();
  // Grown as the bytes arrive, so a damaged size cannot ask for memory the data lacks.
  constexpr std::size_t kStep = 64 * 1024;
  try {
    while (bytes_.size() < size) {
      const std::size_t old = bytes_.size();
      // A stored size of 150000 is read in steps of 65536, 65536 and 18928. If the stream ends
      // early, at most one step has been allocated beyond what arrived.
      const std::size_t step = std::min<std::size_t>(kStep, size - old);
      bytes_.resize(old + step);
      if (stream.Read(bytes_.data() + old, step) != step) {
        // Both failure paths empty the buffer first, so a caller that catches the error never
        // finds half a text or the zero bytes that resize added.
        bytes_.clear();
        throw CzARNPLError(ERR_END_OF_FILE);
      }
    }
  } catch (const std::bad_alloc&) {
    bytes_.clear();
    throw CzARNPLError(ERR_CREATION);
  }
}

// --- CTextInstance -------------------------------------------------------------------------

CTextInstance::CTextInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {
  // A null or different metatype makes the cast yield null, and text_ then keeps its initial
  // value.
  if (const auto* type = dynamic_cast<const CMetaText*>(metaType))
    text_ = type->GetDefaultText();
}

CTextInstance::~CTextInstance() = default;

void CTextInstance::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring())
    stream.WriteString(text_);
  else
    stream.ReadString(text_);
}

// --- CTextTag ------------------------------------------------------------------------------

CTextTag::CTextTag(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {
  if (const auto* type = dynamic_cast<const CMetaTextTag*>(metaType)) {
    text_ = type->GetDefaultText();
    visible_ = type->IsVisible() ? 1 : 0;
  }
}

CTextTag::~CTextTag() = default;

void CTextTag::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteString(text_);
    stream.WriteBool(visible_);
    return;
  }
  stream.ReadString(text_);
  // Visibility is held as a number but normalised to 0 or 1 here, as in the constructor.
  visible_ = stream.ReadBool() ? 1 : 0;
}

// --- CValueInstance ------------------------------------------------------------------------

CValueInstance::CValueInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {
  const auto* type = dynamic_cast<const CMetaValue*>(metaType);
  // SetType needs some type even when the metatype is no CMetaValue, so the value then starts as
  // an integer.
  Retype(type ? type->GetValueType() : SV_INTEGER);
}

CValueInstance::~CValueInstance() = default;

// A nonzero result from SetType becomes bad_alloc. SerializeBinary turns that into ERR_CREATION,
// while from the constructor it reaches the creator unchanged.
void CValueInstance::Retype(value_type_t type) {
  const bool array = (type & SV_ARRAY_MASK) != 0;
  if (value_.SetType(type, array ? 1 : 0, 0) != 0) throw std::bad_alloc();
}

// The whole number must match an entry: a legal type with one additional flag bit is refused.
bool CValueInstance::IsLegalValueType(std::uint32_t type) {
  return std::find(kLegalValueTypes.begin(), kLegalValueTypes.end(), type) !=
         kLegalValueTypes.end();
}

// The type goes out ahead of the value because loading must retype value_ before the value's own
// data can be read into it. The stored type thus overrides the one taken from the metatype.
void CValueInstance::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    WriteDword(stream, value_.Type());
    // The qualifier is required: inside the class, the plain name finds this one-argument member
    // and hides the namespace function.
    zarn::SerializeBinary(value_, stream);
    return;
  }
  const std::uint32_t type = stream.ReadDword();
  // The flags decide how the rest is read: flags of no value type are damaged data.
  if (!IsLegalValueType(type)) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
  try {
    Retype(type);
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
  zarn::SerializeBinary(value_, stream);
}

// --- CUrlInstance --------------------------------------------------------------------------

CUrlInstance::CUrlInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {
  // The cast asks for an interface, so any metatype that implements it can supply the defaults.
  if (const auto* defaults = dynamic_cast<const IUrlTypeDefaults*>(metaType)) {
    url_ = defaults->GetDefaultUrl();
    serviceType_ = defaults->GetDefaultService();
  }
}

CUrlInstance::~CUrlInstance() = default;

bool CUrlInstance::IsValid() const {
  // This comes before parsing, so with this service even an empty or malformed URL counts as
  // valid.
  if (serviceType_ & kServiceAny) return true;
  UrlParts parts;
  if (!ParseUrl(url_, parts)) return false;
  for (const ServiceSchemes& service : kServiceOrder) {
    // The first matching bit settles the answer, and later rows are not tried when its schemes do
    // not fit.
    if (serviceType_ & service.bit)
      return parts.scheme == service.first || parts.scheme == service.second;
  }
  // Reached when no known service bit is set, for example with serviceType_ 0: even a URL that
  // parses is then invalid.
  return false;
}

void CUrlInstance::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteString(url_);
    WriteDword(stream, serviceType_);
    return;
  }
  // Nothing is checked on loading. A malformed URL or unknown service bits are accepted here and
  // show only when IsValid is called.
  stream.ReadString(url_);
  serviceType_ = stream.ReadDword();
}

// --- CEmbeddedRel --------------------------------------------------------------------------

CEmbeddedRel::CEmbeddedRel(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CRelationship(metaType, parent, owner), font_("Arial") {
  // The defaults go straight into the fields, not through the setters, so style_ holds just the
  // type's own bits and no "given" bit is added for them.
  if (const auto* defaults = dynamic_cast<const IEmbeddedRelTypeDefaults*>(metaType)) {
    font_ = defaults->GetDefaultFont();
    fontSize_ = defaults->GetDefaultFontSize();
    fgColour_ = defaults->GetDefaultColour();
    style_ = defaults->GetDefaultStyle();
  }
}

CEmbeddedRel::~CEmbeddedRel() = default;

// Like the other two setters, this marks its attribute as given in style_. The bit stays on even
// if the new value equals the default.
void CEmbeddedRel::SetFont(const std::string& font) {
  font_ = font;
  style_ |= kFontGiven;
}

void CEmbeddedRel::SetFontSize(std::int32_t tenthsOfPoint) {
  fontSize_ = tenthsOfPoint;
  style_ |= kSizeGiven;
}

void CEmbeddedRel::SetColour(std::uint32_t rgb) {
  fgColour_ = rgb;
  style_ |= kColourGiven;
}

// The nine fields have no tags, so both branches must keep the same order. style_ is loaded
// directly, which restores the "given" bits as they were saved.
void CEmbeddedRel::SerializeBinary(CDataStream& stream) {
  CRelationship::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteInt(startPos_);
    stream.WriteString(font_);
    stream.WriteInt(fontSize_);
    stream.WriteInt(style_);
    WriteDword(stream, fgColour_);
    stream.WriteString(oldFont_);
    stream.WriteInt(oldFontSize_);
    stream.WriteInt(oldStyle_);
    WriteDword(stream, oldFgColour_);
    return;
  }
  startPos_ = stream.ReadInt();
  stream.ReadString(font_);
  fontSize_ = stream.ReadInt();
  style_ = stream.ReadInt();
  fgColour_ = stream.ReadDword();
  stream.ReadString(oldFont_);
  oldFontSize_ = stream.ReadInt();
  oldStyle_ = stream.ReadInt();
  oldFgColour_ = stream.ReadDword();
  // endPos_ and flag_ are not in the record, so each load resets them and drops whatever the
  // instance held before.
  endPos_ = -1;
  flag_ = 1;
}

// Each constant must be paired with the class that expects its metatype. A wrong pairing would
// still compile, and the constructor's failed cast would silently leave the type's defaults out.
void RegisterContentInstanceFactories() {
  SetInstanceFactory(VALUE, &MakeContent<CValueInstance>);
  SetInstanceFactory(TEXT, &MakeContent<CTextInstance>);
  SetInstanceFactory(TEXT_TAG, &MakeContent<CTextTag>);
  SetInstanceFactory(RICHTEXT, &MakeContent<CRichText>);
  SetInstanceFactory(URL, &MakeContent<CUrlInstance>);
  SetInstanceFactory(EMBEDDED_REL, &MakeContent<CEmbeddedRel>);
}

}  // namespace zarn
