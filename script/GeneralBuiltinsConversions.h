// The conversions and numbers of the general builtins as plain functions: print's text,
// the text readers of real and int, the REAL-to-INTEGER rule, and abs. Every input has a
// defined result.
#pragma once

#include <cstdint>
#include <string>

#include "script/BuiltinTable.h"
#include "script/ScriptValue.h"

namespace zarn {

// Appends what print writes for `value`: scalars with a blank after them, CHAR arrays byte
// for byte with their NUL, other arrays element by element and a blank, two-dimensional
// values row by row with a line feed; DATE and POS write nothing.
void AppendPrintText(const CScriptValue& value, std::string& out);

// The text's number as the C library's atof reads it, under the C locale.
double TextToReal(const char* text);
// The text's leading decimal number as atoi reads it (0 without one), saturated at the
// 32-bit limits.
std::int32_t TextToInteger(const char* text);
// Truncated toward zero; NaN and values outside the 32-bit range give INT32_MIN. Inline, with
// no call, for the typed steps of expressions.
inline std::int32_t RealToInteger(double value) {
  // What the original platform's truncating conversion gives for values it cannot hold: those
  // whose truncation is past the range, and NaN, which fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}
// RealToInteger, then its low byte.
char RealToChar(double value);
// The magnitude; INT32_MIN stays as it is.
inline std::int32_t AbsoluteInteger(std::int32_t value) {
  // The magnitude of INT32_MIN, 2^31, wraps back to INT32_MIN.
  const auto bits = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(value < 0 ? 0u - bits : bits);
}

// The handlers that take one INTEGER, BOOL or REAL scalar and give one by the functions above,
// with no effect but the reset of `error_code` that every call makes: real and int on any of
// the three, abs on an INTEGER. Expressions may compute them without the handler.
enum class ScalarConversion : std::uint8_t { kNone, kReal, kInt, kAbs };
ScalarConversion ScalarConversionOf(BuiltinHandler handler);

}  // namespace zarn
