// The XML element body of an instance (identity attributes, child elements, one element per
// value slot) and the attribute and character-data pieces that every instance class uses.
#include "model/InstanceXml.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "base/XmlStream.h"
#include "model/Instance.h"
#include "model/RecordNesting.h"
#include "platform/Format.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {

using namespace std::string_view_literals;
namespace {

// How deep child elements are being written or read right now (one thread does either).
thread_local int g_elementDepth = 0;

bool IsScanBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Scan {
  std::string_view text;
  std::size_t at = 0;

  void SkipBlanks() {
    while (at < text.size() && IsScanBlank(text[at])) ++at;
  }
  bool Minus() {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return text[at++] == '-';
    return false;
  }
  // Digits of base into value modulo 2^32; overflowed tells whether 2^32 was ever reached.
  bool Digits(unsigned base, std::uint32_t& value, bool& overflowed) {
    std::uint64_t sum = 0;
    overflowed = false;
    const std::size_t start = at;
    for (int d; at < text.size() && (d = DigitValue(text[at])) >= 0 &&
                static_cast<unsigned>(d) < base;
         ++at) {
      sum = sum * base + static_cast<unsigned>(d);
      if (sum > 0xFFFFFFFFull) {
        overflowed = true;
        sum &= 0xFFFFFFFFull;
      }
    }
    value = static_cast<std::uint32_t>(sum);
    return at > start;
  }
};

// The type of the child read last among one parent's children, as siblings mostly share one;
// the meta-model's types stay as they are while a file is read.
struct SiblingType {
  const IMetaModel* model = nullptr;
  CMetaType* type = nullptr;
};
thread_local SiblingType* g_siblingType = nullptr;

class SiblingTypeScope {
 public:
  SiblingTypeScope() : outer_(std::exchange(g_siblingType, &own_)) {}
  ~SiblingTypeScope() { g_siblingType = outer_; }
  SiblingTypeScope(const SiblingTypeScope&) = delete;
  SiblingTypeScope& operator=(const SiblingTypeScope&) = delete;

 private:
  SiblingType own_;
  SiblingType* outer_;
};

// The meta-model's type of that name, as FindType gives it; 185 for none or the root-link type.
CMetaType* FindChildType(IMetaModel* metaModel, std::string_view typeName) {
  SiblingType* const last = g_siblingType;
  if (last && last->model == metaModel && last->type && last->type->GetTypeName() == typeName)
    return last->type;
  CMetaType* type = metaModel ? metaModel->FindType(typeName) : nullptr;
  // The hidden root-link type is never a child: a file naming it is no file of ours.
  if (type == nullptr || type->IsRootLinkType()) throw CzARNPLError(ERR_UNKNOWN_META_TYPE_NAME);
  if (last) *last = {metaModel, type};
  return type;
}

// The innermost oid scope; scopes live on the stack of the one thread that reads.
CXmlOidScope* g_innermostOidScope = nullptr;

// Character references of a text's first byte, written where the reader would pass over it.
constexpr std::string_view kLeadingBlank = "&#32;";
constexpr std::string_view kLeadingSlash = "&#47;";

}  // namespace

// --- Number texts --------------------------------------------------------------------------

namespace {

struct ScannedNumber {
  bool found = false;
  bool negative = false;
  bool overflowed = false;     // the digits reached 2^32
  std::uint32_t magnitude = 0;  // modulo 2^32
};

// Leading blanks, a sign and the digits, as "%lu" and "%d" read them, or "%i" with anyBase.
ScannedNumber ScanNumber(std::string_view text, bool anyBase) {
  // The writer's own form, up to ten decimal digits (a leading zero being octal with anyBase),
  // needs none of the checks below; modulo 2^32 at the end is modulo 2^32 at every step.
  if (!text.empty() && text.size() <= 10 && (!anyBase || text[0] != '0' || text.size() == 1)) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      sum = sum * 10 + static_cast<unsigned>(text[i] - '0');
    if (i == text.size()) {
      ScannedNumber number;
      number.found = true;
      number.overflowed = sum > 0xFFFFFFFFull;
      number.magnitude = static_cast<std::uint32_t>(sum);
      return number;
    }
  }
  Scan scan{text};
  scan.SkipBlanks();
  ScannedNumber number;
  number.negative = scan.Minus();
  unsigned base = 10;
  if (anyBase && scan.at < text.size() && text[scan.at] == '0') {
    const std::size_t x = scan.at + 1;
    if (x + 1 < text.size() && (text[x] == 'x' || text[x] == 'X') &&
        DigitValue(text[x + 1]) >= 0) {
      base = 16;
      scan.at += 2;
    } else {
      base = 8;
    }
  }
  number.found = scan.Digits(base, number.magnitude, number.overflowed);
  return number;
}

// -2^31 to 2^32 - 1: what a 32-bit field holds in its signed or its unsigned spelling.
bool IsThirtyTwoBitValue(const ScannedNumber& number) {
  return !number.overflowed && (!number.negative || number.magnitude <= 0x80000000u);
}

[[noreturn]] void ThrowOutOfRange(const CXmlStream& stream, const char* name) {
  throw CzARNPLError(ERR_INVALID_XML, Format("XML file line %d, '%s' attribute out of range\n",
                                             stream.GetLineNumber(), name)
                                          .c_str());
}

}  // namespace

bool ScanXmlUnsigned(std::string_view text, std::uint32_t& number) {
  const ScannedNumber scanned = ScanNumber(text, false);
  if (!scanned.found) return false;
  if (scanned.overflowed)
    number = 0xFFFFFFFFu;
  else
    number = scanned.negative ? 0u - scanned.magnitude : scanned.magnitude;
  return true;
}

bool ScanXmlInteger(std::string_view text, std::int32_t& number, bool anyBase) {
  const ScannedNumber scanned = ScanNumber(text, anyBase);
  if (!scanned.found) return false;
  number = static_cast<std::int32_t>(scanned.negative ? 0u - scanned.magnitude
                                                      : scanned.magnitude);
  return true;
}

void CheckXmlNumberRange(const CXmlStream& stream, const char* name, std::string_view text,
                         bool anyBase) {
  const ScannedNumber scanned = ScanNumber(text, anyBase);
  if (scanned.found && !IsThirtyTwoBitValue(scanned)) ThrowOutOfRange(stream, name);
}

namespace {

// CheckXmlNumberRange and then the scanning, of one scan: a number in range never saturates.
bool ScanInRange(const CXmlStream& stream, const char* name, std::string_view text, bool anyBase,
                 std::uint32_t& bits) {
  const ScannedNumber scanned = ScanNumber(text, anyBase);
  if (!scanned.found) return false;
  if (!IsThirtyTwoBitValue(scanned)) ThrowOutOfRange(stream, name);
  bits = scanned.negative ? 0u - scanned.magnitude : scanned.magnitude;
  return true;
}

}  // namespace

bool ScanXmlUnsignedInRange(const CXmlStream& stream, const char* name, std::string_view text,
                            std::uint32_t& number) {
  return ScanInRange(stream, name, text, false, number);
}

bool ScanXmlIntegerInRange(const CXmlStream& stream, const char* name, std::string_view text,
                           std::int32_t& number, bool anyBase) {
  std::uint32_t bits = 0;
  if (!ScanInRange(stream, name, text, anyBase, bits)) return false;
  number = static_cast<std::int32_t>(bits);
  return true;
}

// --- Attributes ----------------------------------------------------------------------------

namespace {

// The blank, the name, '=' and the opening quote.
void WriteAttributeStart(CXmlStream& stream, const char* name) {
  stream.WriteRaw(" ");
  stream.WriteRaw(name);
  stream.WriteRaw("=\"");
}

}  // namespace

void WriteXmlAttribute(CXmlStream& stream, const char* name, const std::string& text) {
  WriteAttributeStart(stream, name);
  stream.WriteEscaped(text);
  stream.WriteRaw("\"");
}

void WriteXmlUnsigned(CXmlStream& stream, const char* name, std::uint32_t number) {
  WriteAttributeStart(stream, name);
  stream.WriteDecimal(number);
  stream.WriteRaw("\"");
}

void WriteXmlSigned(CXmlStream& stream, const char* name, std::int32_t number) {
  WriteAttributeStart(stream, name);
  stream.WriteDecimal(number);
  stream.WriteRaw("\"");
}

std::string ReadXmlStringAttribute(CXmlStream& stream, const char* name) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  XmlUnescapeInPlace(value);
  return value;
}

void ReadXmlUnsignedAttribute(CXmlStream& stream, const char* name, std::uint32_t& number) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  ScanXmlUnsignedInRange(stream, name, value, number);
}

void ReadXmlIntegerAttribute(CXmlStream& stream, const char* name, std::int32_t& number) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  ScanXmlIntegerInRange(stream, name, value, number, true);
}

void ReadXmlDecimalAttribute(CXmlStream& stream, const char* name, std::int32_t& number) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  ScanXmlIntegerInRange(stream, name, value, number, false);
}

namespace {

[[noreturn]] void ThrowNotANumber(const CXmlStream& stream, const char* name) {
  throw CzARNPLError(ERR_INVALID_XML, Format("XML file line %d, '%s' attribute is not a number\n",
                                             stream.GetLineNumber(), name)
                                          .c_str());
}

}  // namespace

bool ScanXmlOid(const CXmlStream& stream, const char* name, std::string_view text,
                std::uint32_t& oid) {
  std::uint32_t scanned = 0;
  if (!ScanXmlUnsigned(text, scanned)) return false;
  // What was taken here would be written out again and refused by the next read.
  if (!CInstance::IsValidOid(scanned)) ThrowOutOfRange(stream, name);
  oid = scanned;
  return true;
}

void ReadXmlCheckedInteger(CXmlStream& stream, const char* name, std::int32_t& number) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  if (!ScanXmlIntegerInRange(stream, name, value, number, true)) ThrowNotANumber(stream, name);
}

void ReadXmlCheckedUnsigned(CXmlStream& stream, const char* name, std::uint32_t& number) {
  std::string value;
  stream.ReadExpectedAttribute(name, value);
  ScanXmlCheckedUnsigned(stream, name, value, number);
}

void ScanXmlCheckedUnsigned(const CXmlStream& stream, const char* name, std::string_view value,
                            std::uint32_t& number) {
  if (!ScanXmlUnsignedInRange(stream, name, value, number)) ThrowNotANumber(stream, name);
}

// --- Oids of one project read --------------------------------------------------------------

CXmlOidScope::CXmlOidScope(const CXmlStream& stream)
    : stream_(&stream), outer_(g_innermostOidScope) {
  g_innermostOidScope = this;
}

CXmlOidScope::~CXmlOidScope() { g_innermostOidScope = outer_; }

void CXmlOidScope::Take(const CXmlStream& stream, std::uint32_t oid) {
  for (CXmlOidScope* scope = g_innermostOidScope; scope; scope = scope->outer_) {
    if (scope->stream_ != &stream) continue;
    // Two instances of one oid would bind references to whichever a search meets first.
    if (!scope->seen_.Insert(oid)) {
      throw CzARNPLError(ERR_INVALID_XML, Format("XML file line %d, oid %lu already used\n",
                                                 stream.GetLineNumber(), oid)
                                              .c_str());
    }
    return;
  }
}

bool CXmlOidScope::CTakenOids::Insert(std::uint32_t oid) {
  if (oid >= kDenseOids) return sparse_.insert(oid).second;
  const std::size_t word = oid / 64;
  if (word >= dense_.size())
    dense_.resize(std::min<std::size_t>(std::max(word + 1, dense_.size() * 2), kDenseOids / 64));
  const std::uint64_t bit = std::uint64_t{1} << (oid % 64);
  if (dense_[word] & bit) return false;
  dense_[word] |= bit;
  return true;
}

// --- Character data ------------------------------------------------------------------------

void WriteXmlCharacterData(CXmlStream& stream, const std::string& text) {
  std::string_view rest(text);
  if (rest.starts_with(' ')) {
    stream.WriteRaw(kLeadingBlank);
    rest.remove_prefix(1);
  } else if (rest.starts_with('/')) {
    stream.WriteRaw(kLeadingSlash);
    rest.remove_prefix(1);
  }
  stream.WriteEscaped(rest);
}

void ReadXmlCharacterData(CXmlStream& stream, std::string& text) {
  text.clear();
  std::string tag;
  stream.ReadTag(tag);
  if (!tag.empty()) {  // no character data: the closing tag or an element follows
    stream.UnreadTag();
    return;
  }
  std::string raw;
  stream.ReadText(raw);
  // The writer's line end and the indentation of the closing tag are no part of the text.
  const std::size_t lineEnd = raw.rfind('\n');
  if (lineEnd != std::string::npos &&
      raw.find_first_not_of(" \t", lineEnd + 1) == std::string::npos) {
    raw.erase(lineEnd);
  }
  std::string_view rest(raw);
  if (rest.starts_with(kLeadingBlank)) {
    text = " ";
    rest.remove_prefix(kLeadingBlank.size());
  } else if (rest.starts_with(kLeadingSlash)) {
    text = "/";
    rest.remove_prefix(kLeadingSlash.size());
  }
  text += XmlUnescape(std::string(rest));
}

// --- The instance's element body ---------------------------------------------------------

void CInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlBody(stream);
    return;
  }
  ReadXmlIdentity(stream);
  ReadXmlChildren(stream);
  ReadXmlValues(stream);
}

void CInstance::WriteXmlBody(CXmlStream& stream) {
  WriteXmlUnsigned(stream, "oid", oid_);
  WriteXmlUnsigned(stream, "version", version_);
  WriteXmlAttribute(stream, "name", name_);
  WriteXmlUnsigned(stream, "icon", static_cast<std::uint32_t>(icon_));
  stream.WriteRaw(">");
  for (POSITION pos = GetHeadPosition(); pos;) {
    CInstance* child = GetNextChild(pos);
    // What is written deeper than the reader goes could never be imported again.
    CRecordNestingScope depth(g_elementDepth, ERR_INVALID_XML);
    stream.WriteRaw("\n");
    stream.Indent();
    stream.WriteIndent();
    stream.WriteRaw("<child metatype=\"");
    stream.WriteEscaped(child->metaType_->GetTypeName());
    stream.WriteRaw("\"");
    child->SerializeXml(stream);
    stream.WriteRaw("\n");
    stream.WriteIndent();
    stream.WriteRaw("</child>\n");
    stream.Outdent();
  }
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    if (IsInstanceSlot(slot)) {
      stream.Indent();
      stream.WriteIndent();
      stream.WriteRaw("<property oid=\"");
      stream.WriteDecimal(GetSlotOid(slot));
      stream.WriteRaw("\"/>\n");
      stream.Outdent();
    } else {
      zarn::SerializeXml(values_[slot], stream);
    }
  }
}

void CInstance::ReadXmlIdentity(CXmlStream& stream) {
  oldOid_ = 0;
  std::string_view name, value;
  // Any order, and names of no use here are passed over; the writer's order is tried first.
  static constexpr const char* kWritten[] = {"oid", "version", "name", "icon"};
  for (std::size_t read = 0;; ++read) {
    stream.ReadAttribute(name, value, read < std::size(kWritten) ? kWritten[read] : nullptr);
    if (name.empty()) break;
    if (name == "oid"sv) {
      ScanXmlOid(stream, "oid", value, oid_);
    } else if (name == "version"sv) {
      ScanXmlUnsignedInRange(stream, "version", value, version_);
    } else if (name == "name"sv) {
      name_.assign(value);
      XmlUnescapeInPlace(name_);
    } else if (name == "icon"sv) {
      std::uint32_t icon = 0;
      if (ScanXmlUnsignedInRange(stream, "icon", value, icon)) icon_ = static_cast<int>(icon);
    } else {
      ReadXmlClassAttribute(stream, std::string(name), std::string(value));
    }
  }
  // No stored oid replaced the provisional one: the top document had none left to give.
  if (oid_ == 0) throw CzARNPLError(ERR_CREATION);
  CXmlOidScope::Take(stream, oid_);
}

void CInstance::ReadXmlClassAttribute(const CXmlStream&, const std::string&, const std::string&) {}

void CInstance::ReadXmlChildren(CXmlStream& stream) {
  std::string unescaped;
  SiblingTypeScope siblings;
  for (;;) {
    if (stream.ReadTag() != "child"sv) {
      stream.UnreadTag();
      return;
    }
    std::string_view typeName;
    stream.ReadExpectedAttribute("metatype", typeName);
    CreateChildFromXml(stream, XmlUnescapeView(typeName, unescaped));
    if (stream.ReadTag() != "/child"sv) throw CzARNPLError(ERR_INVALID_XML);
  }
}

void CInstance::ReadXmlValues(CXmlStream& stream) {
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    if (!IsInstanceSlot(slot)) {
      zarn::SerializeXml(values_[slot], stream);
      continue;
    }
    if (stream.ReadTag() != "property"sv) throw CzARNPLError(ERR_INVALID_XML);
    std::string_view oid;
    stream.ReadExpectedAttribute("oid", oid);
    std::uint32_t stored = 0;
    ScanXmlUnsignedInRange(stream, "oid", oid, stored);
    SetSlotOid(slot, stored);
  }
}

CInstance* CInstance::CreateChildFromXml(CXmlStream& stream, std::string_view typeName) {
  CRecordNestingScope depth(g_elementDepth, ERR_INVALID_XML);
  CMetaType* type = FindChildType(metaType_->GetMetaModel(), typeName);
  try {
    std::unique_ptr<CInstance> child;
    {
      CProvisionalOidScope provisional;
      child.reset(type->CreateInstance(this, GetHomeDocument()));
    }
    if (child == nullptr) throw CzARNPLError(ERR_CREATION);
    child->SerializeXml(stream);
    if (AddTailNoThrow(*this, child.get()) == nullptr) throw CzARNPLError(ERR_CREATION);
    return child.release();
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
}

}  // namespace zarn
