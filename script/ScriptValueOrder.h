// The order that the operators < and > of ZARN-PL find between two values, as tests that
// change neither value: for sorting many values without a result value per comparison.
#pragma once

#include "script/ScriptValue.h"

namespace zarn {

// The error a < b (a > b) gives, else 0 with holds telling whether it holds (false with
// either value unknown).
int TestLess(const CScriptValue& a, const CScriptValue& b, bool& holds);
int TestGreater(const CScriptValue& a, const CScriptValue& b, bool& holds);
// A value that < and > put neither before nor after any value: a DATE that is not valid, and
// a REAL or DATE that is not a number.
bool IsUnordered(const CScriptValue& value);

}  // namespace zarn
