// The pieces from which instance classes build their XML element bodies: attributes written
// and read by the formats of the stored file, and character data that reads back as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarn {

class CXmlStream;

// --- Writing: each attribute as a blank, the name, '=' and the value in double quotes

// The text escaped.
void WriteXmlAttribute(CXmlStream& stream, const char* name, const std::string& text);
// "%lu".
void WriteXmlUnsigned(CXmlStream& stream, const char* name, std::uint32_t number);
// "%li", "%i" and "%d" all write decimal.
void WriteXmlSigned(CXmlStream& stream, const char* name, std::int32_t number);

// --- Reading the next attribute, which must have that name (106 with the line text)

std::string ReadXmlStringAttribute(CXmlStream& stream, const char* name);
// A malformed number leaves number as it was, as the C library's scanning does.
void ReadXmlUnsignedAttribute(CXmlStream& stream, const char* name, std::uint32_t& number);
// "%i" and "%li": decimal, "0x" hexadecimal or a leading "0" octal, with a sign.
void ReadXmlIntegerAttribute(CXmlStream& stream, const char* name, std::int32_t& number);
// "%d": decimal with a sign.
void ReadXmlDecimalAttribute(CXmlStream& stream, const char* name, std::int32_t& number);

// As the integer and unsigned readers, but a value in which no number can be scanned raises 106
// with the line, where the lenient readers above keep the number as it was.
void ReadXmlCheckedInteger(CXmlStream& stream, const char* name, std::int32_t& number);
void ReadXmlCheckedUnsigned(CXmlStream& stream, const char* name, std::uint32_t& number);
// The checked unsigned reading of the value of attribute name, already read from stream.
void ScanXmlCheckedUnsigned(const CXmlStream& stream, const char* name, std::string_view value,
                            std::uint32_t& number);

// The scanning itself, as 32-bit Windows reads "%lu" and "%i": leading blanks, a sign; false
// when no digit follows. "%lu" saturates at 2^32 - 1 and negates a minus modulo 2^32.
bool ScanXmlUnsigned(std::string_view text, std::uint32_t& number);
bool ScanXmlInteger(std::string_view text, std::int32_t& number, bool anyBase);
// Raises 106 with the line when text, read as the scanning above reads it (anyBase as "%i"),
// holds a number that is no 32-bit value in its signed or its unsigned spelling (below -2^31 or
// above 2^32 - 1): one that would wrap is refused. Every reader above checks this first.
void CheckXmlNumberRange(const CXmlStream& stream, const char* name, std::string_view text,
                         bool anyBase);

// CheckXmlNumberRange and then ScanXmlUnsigned or ScanXmlInteger, in one scan of text.
bool ScanXmlUnsignedInRange(const CXmlStream& stream, const char* name, std::string_view text,
                            std::uint32_t& number);
bool ScanXmlIntegerInRange(const CXmlStream& stream, const char* name, std::string_view text,
                           std::int32_t& number, bool anyBase);

// The value of the attribute name just read from stream as an oid or an oid counter, as
// ScanXmlUnsigned does; a number outside 1..CInstance::kLastOid raises 106 with the line.
bool ScanXmlOid(const CXmlStream& stream, const char* name, std::string_view text,
                std::uint32_t& oid);

// --- Oids of one project read

// While it lives, the elements read from stream belong to one top document, whose oids must
// not repeat: an element whose oid was read before is refused with 106, naming its line.
// Scopes nest; the innermost one of a stream counts.
class CXmlOidScope {
 public:
  explicit CXmlOidScope(const CXmlStream& stream);
  ~CXmlOidScope();
  CXmlOidScope(const CXmlOidScope&) = delete;
  CXmlOidScope& operator=(const CXmlOidScope&) = delete;

  // Takes oid as read from stream; nothing without a scope of stream.
  static void Take(const CXmlStream& stream, std::uint32_t oid);

 private:
  // The oids taken: a bit each below kDenseOids, where a project's counter hands them out in
  // turn, and a hash set for the few above.
  class CTakenOids {
   public:
    // False when oid was taken before.
    bool Insert(std::uint32_t oid);

   private:
    static constexpr std::uint32_t kDenseOids = 1u << 24;
    std::vector<std::uint64_t> dense_;
    std::unordered_set<std::uint32_t> sparse_;
  };

  const CXmlStream* stream_;
  CTakenOids seen_;
  CXmlOidScope* outer_;
};

// --- Character data of TEXT and TEXT_TAG instances

// The text escaped, right where the element body stands; a leading blank or slash as a
// character reference, since a reader passes over those before character data.
void WriteXmlCharacterData(CXmlStream& stream, const std::string& text);
// The character data up to the next tag, less the line end and indentation that the writer
// puts before the closing tag; empty when a tag comes first. Lines of a file that kept line
// breaks in its texts are joined by LF.
void ReadXmlCharacterData(CXmlStream& stream, std::string& text);

}  // namespace zarn
