// The stored forms of script values: the binary form inside project files, undo snapshots and
// clipboard records (through the data stream), and the <value> element of the XML export.
// Neither form stores the type: the value being read must already carry it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// The binary forms of `values`, one after another as SerializeBinary writes them, at `out`
// where they all fit before `end`: the end of them, or null where they do not (the bytes
// before `end` may have been changed then).
unsigned char* PutBinaryValues(const CScriptValue* values, std::size_t count, unsigned char* out,
                               const unsigned char* end);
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
