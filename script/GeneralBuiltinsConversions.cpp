// print, real, char, string, int, abs and sizeof: their handlers and the conversions behind
// them.
#include "script/GeneralBuiltinsConversions.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Format.h"
#include "platform/OutputSinks.h"
#include "script/GeneralBuiltins.h"
#include "script/GeneralBuiltinsStrings.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

using builtins::DeclareResult;
using builtins::Require;
using builtins::RequireCount;

// --- Conversions -------------------------------------------------------------------------

locale_t CLocale() {
  // Created on the first call and kept for the life of the process. Under the "C" locale the
  // decimal separator is a point whatever the user's settings.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// The range from '\t' to '\r' covers codes 9 to 13: tab, line feed, vertical tab, form feed and
// carriage return.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Keeps the lowest eight bits, so 321 gives 65 and -1 gives 255.
std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

char CharOfByte(std::uint8_t byte) { return static_cast<char>(byte); }

// --- print ---------------------------------------------------------------------------------

std::string HandleText(void* handle) {
  // Goes through a scalar value so that handles inside arrays are printed just like single ones.
  CScriptValue scalar;
  scalar.SetOid(handle);
  return scalar.ToString();
}

void AppendScalarPrintText(std::uint32_t type, const CScriptValue& value, std::string& out) {
  switch (type) {
    case SV_INTEGER: out += Format("%li ", value.GetInteger()); break;
    case SV_BOOL: out += Format("%i ", value.GetBool() ? 1 : 0); break;
    case SV_REAL: out += Format("%lf ", value.GetReal()); break;
    case SV_CHAR:
      out += value.GetChar();
      out += ' ';
      break;
    case SV_OID: out += HandleText(value.GetOid()) + ' '; break;
    default: break;  // DATE and POS have no printed form
  }
}

void AppendArrayPrintText(const CScriptValue& array, std::string& out) {
  std::uint32_t count = array.Count();
  // The element type is stored in the array bits; shifted down, it compares with the scalar type
  // constants.
  std::uint32_t element = (array.Type() & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT;
  switch (element) {
    case SV_CHAR:
      // Appended by count, so the text does not depend on a terminating NUL, and no spaces come
      // between the characters.
      out.append(array.Chars(), count);
      break;
    case SV_INTEGER:
      for (std::uint32_t i = 0; i < count; ++i) out += Format("%li ", array.Integers()[i]);
      break;
    case SV_BOOL:
      for (std::uint32_t i = 0; i < count; ++i) out += Format("%i ", array.Bools()[i] ? 1 : 0);
      break;
    case SV_REAL:
      for (std::uint32_t i = 0; i < count; ++i) out += Format("%lf ", array.Reals()[i]);
      break;
    case SV_OID:
      for (std::uint32_t i = 0; i < count; ++i) out += HandleText(array.Handles()[i]) + ' ';
      break;
    // Returns rather than breaks, which skips the closing space below.
    default: return;  // DATE and POS arrays write nothing
  }
  // Follows the space that each number or handle already has, so the integers 1 and 2 print as "1
  // 2" and two spaces. An empty array of a printable type prints one space.
  out += ' ';
}

}  // namespace

void AppendPrintText(const CScriptValue& value, std::string& out) {
  std::uint32_t type = value.Type();
  if (type & (SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN)) return;
  if (type & SV_TWO_DIMENSIONS) {
    std::uint32_t element = (type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT;
    // Tested before the loop, as otherwise each row would still write its line break.
    if (element == SV_DATE || element == SV_POS) return;
    // Each row by a copy of its own, which has its elements whether the row was made or not.
    CScriptValue values;
    for (std::uint32_t row = 0; row < value.Count(); ++row) {
      // A row that cannot be read adds no text but keeps its line break, so the number of lines
      // matches the number of rows.
      if (value.GetRow(values, row) == ERR_NONE) AppendArrayPrintText(values, out);
      out += '\n';
    }
  } else if (type & SV_ARRAY_MASK) {
    AppendArrayPrintText(value, out);
  } else {
    AppendScalarPrintText(type, value, out);
  }
}

double TextToReal(const char* text) {
  locale_t c = CLocale();
  // Falls back to the current locale if the "C" locale could not be created. Both calls stop at
  // the first character that does not fit, so "1.5x" gives 1.5 and text without a number gives 0.
  return c != static_cast<locale_t>(0) ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

// Reads optional spaces, one optional sign and decimal digits, and ignores the rest: "12ab" gives
// 12, and an empty string gives 0. Values out of range end at the nearest limit instead of
// wrapping.
std::int32_t TextToInteger(const char* text) {
  while (IsCSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Accumulates the magnitude up to just past the 32-bit range, then stops growing.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Capped at 2147483648 after each digit, so the next multiplication by ten stays far inside 64
    // bits however long the text is.
    magnitude = std::min(magnitude * 10 + (*text - '0'), kLimit);
  }
  // The negation is done in 64 bits, where the cap becomes -2147483648, the lowest 32-bit value.
  // The positive side has to stop one lower, at 2147483647.
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, kLimit - 1));
}

// Goes through RealToInteger, so char of a real gives the same character as char of its int.
char RealToChar(double value) { return CharOfByte(LowByte(RealToInteger(value))); }

namespace {

// --- Handlers ------------------------------------------------------------------------------

bool AcceptsUnknown(const CScriptInterpreter& interpreter, const CScriptValue& value) {
  // An unknown type is acceptable only while checking; when the script runs it is an error like
  // any other wrong type.
  return interpreter.IsCheckMode() && value.IsUnknown();
}

bool IsScalar(const CScriptValue& value) {
  // Needs a scalar bit and no bit outside the mask, which rules out arrays and functions.
  std::uint32_t type = value.Type();
  return (type & SV_SCALAR_MASK) != 0 && (type & ~SV_SCALAR_MASK) == 0;
}

void Print(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue&) {
  if (interpreter.IsCheckMode()) return;
  std::string text;
  // A line break is written only for a call without arguments; otherwise the script has to print
  // its own.
  if (arguments.empty()) text = "\n";
  for (const auto& argument : arguments) AppendPrintText(*argument, text);
  StandardOutput().Write(text);
}

void Real(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& x = *arguments[0];
  double converted = 0.0;
  switch (x.Type()) {
    case SV_INTEGER: converted = x.GetInteger(); break;
    // Read as signed, so the byte 200 becomes -56. Int does the same, and Char turns -56 back into
    // 200 through the low byte.
    case SV_CHAR: converted = static_cast<signed char>(x.GetChar()); break;
    case SV_BOOL: converted = x.GetBool() ? 1.0 : 0.0; break;
    case SV_REAL: converted = x.GetReal(); break;
    // Values with array bits match no case above, so strings are handled here.
    default:
      if (x.IsString()) {
        converted = TextToReal(x.GetString());
      } else if (!AcceptsUnknown(interpreter, x)) {
        throw CzARNPLError(ERR_PARAMETER_TYPE);
      }
  }
  // Comes after the type tests, so a wrong argument is reported in check mode as well; the
  // converted placeholder is dropped.
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_REAL);
  Require(result.SetReal(converted));
}

void Char(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& x = *arguments[0];
  char converted = 0;
  switch (x.Type()) {
    case SV_INTEGER: converted = CharOfByte(LowByte(x.GetInteger())); break;
    case SV_CHAR: converted = x.GetChar(); break;
    case SV_BOOL: converted = x.GetBool() ? 1 : 0; break;
    case SV_REAL: converted = RealToChar(x.GetReal()); break;
    default:
      // Unlike real and int, char does not convert strings.
      if (!AcceptsUnknown(interpreter, x)) throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_CHAR);
  Require(result.SetChar(converted));
}

void String(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& x = *arguments[0];
  if (!IsScalar(x) && !AcceptsUnknown(interpreter, x)) throw CzARNPLError(ERR_PARAMETER_TYPE);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  builtins::SetStringResult(result, x.ToString());
}

void Int(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& x = *arguments[0];
  std::int32_t converted = 0;
  switch (x.Type()) {
    case SV_INTEGER: converted = x.GetInteger(); break;
    case SV_CHAR: converted = static_cast<signed char>(x.GetChar()); break;
    case SV_BOOL: converted = x.GetBool() ? 1 : 0; break;
    case SV_REAL: converted = RealToInteger(x.GetReal()); break;
    default:
      if (x.IsString()) {
        converted = TextToInteger(x.GetString());
      } else if (!AcceptsUnknown(interpreter, x)) {
        throw CzARNPLError(ERR_PARAMETER_TYPE);
      }
  }
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  Require(result.SetInteger(converted));
}

void Abs(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  // Read before the check mode test, so GetArgInt sees the argument in both modes.
  std::int32_t n = interpreter.GetArgInt(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  Require(result.SetInteger(AbsoluteInteger(n)));
}

void SizeOf(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& x = *arguments[0];
  // Procedures and functions are excluded by their own flags, even if array bits are set beside
  // them.
  bool isArray = (x.Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) != 0 &&
                 (x.Type() & (SV_PROCEDURE | SV_FUNCTION)) == 0;
  if (!isArray && !AcceptsUnknown(interpreter, x)) throw CzARNPLError(ERR_PARAMETER_TYPE);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  // For a matrix, Count is the number of rows, so three rows of four elements give 3.
  Require(result.SetInteger(static_cast<std::int32_t>(x.Count())));
}

const BuiltinRegistration kConversionBuiltins[] = {
    {"print", &Print}, {"real", &Real}, {"char", &Char},     {"string", &String},
    {"int", &Int},     {"abs", &Abs},   {"sizeof", &SizeOf},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const BuiltinRegistration> ConversionBuiltins() { return kConversionBuiltins; }

// Recognises a conversion by the address of its handler. The handlers are local to this file, so
// the comparison has to be made here; char, string and the others give kNone.
ScalarConversion ScalarConversionOf(BuiltinHandler handler) {
  if (handler == &Real) return ScalarConversion::kReal;
  if (handler == &Int) return ScalarConversion::kInt;
  if (handler == &Abs) return ScalarConversion::kAbs;
  return ScalarConversion::kNone;
}

}  // namespace zarn
