/*
 * Builds script values from plain C++ arguments and turns a value back into one line of text, so
 * that tests can compare values as strings. The builders make a default or shaped CScriptValue and
 * fill it through its setters or element pointers. Describe tests the type word in a fixed order:
 * special kinds, strings, arrays, then scalars. For arrays it goes through Elements, which calls
 * Describe again for one element at a time and drops the repeated type name.
 */
#include "ScriptValueTestSupport.h"

#include <cstdio>

namespace zarn::testing {

CScriptValue Int(std::int32_t v) { CScriptValue x; x.SetInteger(v); return x; }
CScriptValue Real(double v) { CScriptValue x; x.SetReal(v); return x; }
CScriptValue Chr(int c) { CScriptValue x; x.SetChar(static_cast<char>(c)); return x; }
CScriptValue Bool(bool v) { CScriptValue x; x.SetBool(v); return x; }
CScriptValue Str(const char* text) { CScriptValue x; x.SetString(text); return x; }
CScriptValue Oid(std::uintptr_t h) {
  CScriptValue x;
  x.SetOid(reinterpret_cast<void*>(h));
  return x;
}
CScriptValue Pos(std::uintptr_t h) {
  CScriptValue x;
  x.SetPos(reinterpret_cast<void*>(h));
  return x;
}
CScriptValue Date(double date, std::int32_t status) {
  CScriptValue x;
  x.SetDate(DateRecord{date, status});
  return x;
}
CScriptValue Unknown() { return CScriptValue(SV_UNKNOWN, 0, 0); }
CScriptValue None() { return CScriptValue(); }
CScriptValue Procedure(std::uint32_t position) { return CScriptValue(SV_PROCEDURE, position, 0); }

CScriptValue Ints(std::initializer_list<std::int32_t> elements, bool open) {
  // The element type goes into the array bits of the type word, shifted up by SV_ARRAY_SHIFT. An
  // open array still gets its starting count here, because the loop below writes through the
  // element pointer, which does not grow the array.
  CScriptValue x((SV_INTEGER << SV_ARRAY_SHIFT) | (open ? SV_OPEN : 0),
                 static_cast<std::uint32_t>(elements.size()), 0);
  std::uint32_t i = 0;
  for (std::int32_t e : elements) x.Integers()[i++] = e;
  return x;
}

CScriptValue FixedChars(const std::string& bytes) {
  // The count is exactly the number of bytes, with no NUL added. Copying by size keeps zero bytes
  // in the middle.
  CScriptValue x(SV_CHAR << SV_ARRAY_SHIFT, static_cast<std::uint32_t>(bytes.size()), 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) x.Chars()[i] = bytes[i];
  return x;
}

CScriptValue Matrix(std::uint32_t rows, std::uint32_t rowLength, bool open) {
  return CScriptValue((SV_INTEGER << SV_ARRAY_SHIFT) | SV_TWO_DIMENSIONS | (open ? SV_OPEN : 0),
                      rows, rowLength);
}

namespace {

// Expects a single type bit; Describe shifts array types down before the call.
const char* ScalarName(std::uint32_t bit) {
  switch (bit) {
    case SV_INTEGER: return "INTEGER";
    case SV_REAL: return "REAL";
    case SV_CHAR: return "CHAR";
    case SV_OID: return "OID";
    case SV_DATE: return "DATE";
    case SV_POS: return "POS";
    case SV_BOOL: return "BOOL";
    default: return "?";
  }
}

std::string Number(double v) {
  char buffer[64];
  // Fifteen significant digits print 0.1 as "0.1", where seventeen would show its rounding error.
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

std::string DateText(const DateRecord& d) {
  static const char* const kStatus[] = {"valid", "invalid", "null"};
  // The range check guards the table index, so a status such as 7 prints as "?".
  return Number(d.date) + " " + (d.status >= 0 && d.status <= 2 ? kStatus[d.status] : "?");
}

std::string Bytes(const char* chars, std::uint32_t count) {
  std::string out = "\"";
  for (std::uint32_t i = 0; i < count; ++i) {
    // Unsigned, so that byte 0xC8 prints as \xC8 and not sign-extended as \xFFFFFFC8.
    unsigned char c = static_cast<unsigned char>(chars[i]);
    if (c == 0 && i + 1 == count) break;  // the string's own NUL: shown by the count
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"/" + std::to_string(count);
}

std::string Elements(const CScriptValue& v) {
  std::string out;
  for (std::uint32_t i = 0; i < v.Count(); ++i) {
    if (i) out += ",";
    CScriptValue e;
    v.GetElement(e, i);
    std::string d = Describe(e);
    // "INTEGER 5" gives "5". A text without a space, such as "none", is kept whole: find returns
    // npos, and npos + 1 wraps to 0.
    out += d.substr(d.find(' ') + 1);
  }
  return out;
}

}  // namespace

std::string Describe(const CScriptValue& v) {
  const std::uint32_t t = v.Type();
  if (t == 0) return "none";
  if (t & SV_UNKNOWN) return "unknown";
  if (t & SV_PROCEDURE) return "PROCEDURE " + std::to_string(v.Count());
  if (t & SV_FUNCTION) return "FUNCTION " + std::to_string(v.Count());
  if (v.IsString()) return "STRING " + Bytes(v.GetString(), v.Count());
  if (t & SV_ARRAY_MASK) {
    const std::string name = ScalarName((t & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT);
    const std::string size = (t & SV_OPEN) ? "[]" : "[" + std::to_string(v.Count()) + "]";
    if (t & SV_TWO_DIMENSIONS) {
      std::string out = name + size;
      const CScriptValue* first = v.Row(0);
      // The row length is taken from the first row, and is left empty when that row is absent or
      // open.
      out += first && !(first->Type() & SV_OPEN) ? "[" + std::to_string(first->Count()) + "]"
                                                  : "[]";
      out += " ";
      for (std::uint32_t i = 0; i < v.Count(); ++i) out += "{" + Elements(*v.Row(i)) + "}";
      return out;
    }
    if (((t & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT) == SV_CHAR)
      return name + size + " " + Bytes(v.Chars(), v.Count());
    return name + size + " " + Elements(v);
  }
  switch (t) {
    case SV_INTEGER: return "INTEGER " + std::to_string(v.GetInteger());
    case SV_REAL: return "REAL " + Number(v.GetReal());
    case SV_CHAR:
      // Going through signed char makes byte 200 print as -56 even where plain char is unsigned.
      return "CHAR " + std::to_string(static_cast<int>(static_cast<signed char>(v.GetChar())));
    case SV_BOOL: return v.GetBool() ? "BOOL TRUE" : "BOOL FALSE";
    case SV_OID: return "OID " + std::to_string(reinterpret_cast<std::uintptr_t>(v.GetOid()));
    case SV_POS: return "POS " + std::to_string(reinterpret_cast<std::uintptr_t>(v.GetPos()));
    case SV_DATE: return "DATE " + DateText(v.GetDate());
    default: return "type " + std::to_string(t);
  }
}

}  // namespace zarn::testing
