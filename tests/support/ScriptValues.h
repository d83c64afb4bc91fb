// Script values of one scalar or string, as the properties and builtins under test take them.
#pragma once

#include <cstdint>

#include "script/ScriptValue.h"

namespace zarn::testing {

inline CScriptValue Text(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

inline CScriptValue Integer(std::int32_t number) {
  CScriptValue value;
  value.SetInteger(number);
  return value;
}

inline CScriptValue Real(double number) {
  CScriptValue value;
  value.SetReal(number);
  return value;
}

inline CScriptValue Character(char c) {
  CScriptValue value;
  value.SetChar(c);
  return value;
}

}  // namespace zarn::testing
