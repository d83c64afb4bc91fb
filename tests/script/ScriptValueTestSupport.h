// Builders and a readable description of script values for the value tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "script/ScriptValue.h"

namespace zarn::testing {

CScriptValue Int(std::int32_t v);
CScriptValue Real(double v);
CScriptValue Chr(int c);
CScriptValue Bool(bool v);
CScriptValue Str(const char* text);
CScriptValue Oid(std::uintptr_t handle);
CScriptValue Pos(std::uintptr_t handle);
CScriptValue Date(double date, std::int32_t status = kDateValid);
CScriptValue Unknown();
CScriptValue None();
CScriptValue Procedure(std::uint32_t position);
// One-dimensional INTEGER arrays, open or fixed.
CScriptValue Ints(std::initializer_list<std::int32_t> elements, bool open = true);
// A fixed CHAR array holding exactly these bytes.
CScriptValue FixedChars(const std::string& bytes);
// A two-dimensional INTEGER value with `rows` rows of `rowLength` (0: open rows).
CScriptValue Matrix(std::uint32_t rows, std::uint32_t rowLength, bool open = false);

// "INTEGER 5", "REAL 2.5", "CHAR -56", "BOOL TRUE", "STRING \"ab\"/3", "INTEGER[] 1,2",
// "INTEGER[2] 1,2", "INTEGER[2][] {1,2}{0}", "DATE 1.25 valid", "unknown", "none", ...
std::string Describe(const CScriptValue& v);

}  // namespace zarn::testing
