// The stored forms of script values: the binary form inside project files, undo snapshots and
// clipboard records (through the data stream), and the <value> element of the XML export.
// Neither form stores the type: the value being read must already carry it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/LittleEndian.h"
#include "script/ScriptValue.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// Writes `value` when the stream is storing, else reads into it by its type. Arrays go last
// element first. OID and POS values, and values of two dimensions, have no binary form. The
// stream's exceptions pass through; a stored count larger than the stream holds ends in the
// stream's end-of-file exception, and memory exhaustion raises CzARNPLError 1.
void SerializeBinary(CScriptValue& value, CDataStream& stream);
// The count of `values` as an int32, then each one's binary form as SerializeBinary writes
// it, all in one piece where the stream's buffer has room for them; false, and nothing
// written, where it has not.
bool WriteBinaryValuesInRoom(const CScriptValue* values, std::size_t count, CDataStream& stream);
namespace binary {

// The stored forms of an INTEGER and a REAL: their width and their little-endian bytes.
struct IntegerForm {
  static constexpr std::size_t kWidth = 4;
  static void Put(std::int32_t v, unsigned char* out) { StoreLittleEndian(v, out); }
  static std::int32_t Get(const unsigned char* in) { return LoadLittleEndian<std::int32_t>(in); }
};
struct RealForm {
  static constexpr std::size_t kWidth = 8;
  static void Put(double v, unsigned char* out) {
    StoreLittleEndian(std::bit_cast<std::uint64_t>(v), out);
  }
  static double Get(const unsigned char* in) {
    return std::bit_cast<double>(LoadLittleEndian<std::uint64_t>(in));
  }
};

}  // namespace binary

// A text's binary form at `out`: its count as an int32, then its characters last first; the
// end of them.
unsigned char* PutBinaryText(const char* chars, std::uint32_t count, unsigned char* out);
// The binary form of a value of any type but the plain INTEGER, REAL and STRING, as
// PutBinaryValues puts it.
unsigned char* PutOtherBinaryValue(const CScriptValue& value, unsigned char* out,
                                   const unsigned char* end);
// The binary forms of `values`, one after another as SerializeBinary writes them, at `out`
// where they all fit before `end`: the end of them, or null where they do not (the bytes
// before `end` may have been changed then). Inline, as every record written puts its values
// here: the usual types are put without a call.
inline unsigned char* PutBinaryValues(const CScriptValue* values, std::size_t count,
                                      unsigned char* out, const unsigned char* end) {
  for (std::size_t i = 0; i < count; ++i) {
    const CScriptValue& value = values[i];
    const std::size_t left = static_cast<std::size_t>(end - out);
    switch (value.Type()) {
      case SV_INTEGER:
        if (left < binary::IntegerForm::kWidth) return nullptr;
        binary::IntegerForm::Put(value.GetInteger(), out);
        out += binary::IntegerForm::kWidth;
        break;
      case SV_REAL:
        if (left < binary::RealForm::kWidth) return nullptr;
        binary::RealForm::Put(value.GetReal(), out);
        out += binary::RealForm::kWidth;
        break;
      case SV_STRING: {
        const std::uint32_t n = value.Count();
        if (left < 4 || left - 4 < n) return nullptr;
        out = PutBinaryText(value.Chars(), n, out);
        break;
      }
      default:
        out = PutOtherBinaryValue(value, out, end);
        if (out == nullptr) return nullptr;
        break;
    }
  }
  return out;
}
// Whether reading a value of `type` gives it a new payload whatever it held (a one-dimensional
// array with a binary form), so that a value to be read need not be made first.
inline bool BinaryReadReplaces(std::uint32_t type) {
  if (type & (SV_UNKNOWN | SV_PROCEDURE | SV_FUNCTION | SV_TWO_DIMENSIONS)) return false;
  const std::uint32_t arrays = (type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT;
  const std::uint32_t element = arrays & (~arrays + 1);
  return element != 0 && element != SV_OID && element != SV_POS;
}
// Reads a value of `type`, one that BinaryReadReplaces, into `value`, which may hold anything
// or nothing; as SerializeBinary's read otherwise.
void ReadBinaryArray(CScriptValue& value, std::uint32_t type, CDataStream& stream);
// A text's `count` characters, as the binary form stores them at `in`, into `value`, which may
// hold anything or nothing; memory exhaustion raises CzARNPLError 1.
void ReadTextFrom(CScriptValue& value, std::uint32_t count, const unsigned char* in);
// One date record as six integers (year, month, day, hour, minute, second), each -1 for a date
// that is not valid. Read back, fields that make no date and time give an invalid date, so a
// null date comes back invalid.
void SerializeDate(DateRecord& record, CDataStream& stream);

// Writes or reads one <value .../> element on a line of its own. Handles, values of two
// dimensions and untyped values have the empty text. Reading raises CzARNPLError 106 when the
// element is not "value", an attribute is missing, or the stored size is larger than the
// pieces of the value text; a malformed number leaves the value as it was.
void SerializeXml(CScriptValue& value, CXmlStream& stream);

// The date text of the XML form, "%d %B %Y %H:%M:%S" under the C locale; empty for a null date,
// "Invalid DateTime" for an invalid one.
std::string XmlDateText(const DateRecord& record);
// Reads that text back: empty is null, anything that is no date and time is invalid.
DateRecord ParseXmlDateText(std::string_view text);

}  // namespace zarn
