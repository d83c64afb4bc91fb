// The general builtins, the 29 that work in both modes: output, conversions, text functions,
// numbers, assertions, identifiers, the script server switch, directories, mail, random
// numbers and text files. Their handlers live in GeneralBuiltins*.cpp by theme.
#pragma once

#include <span>

#include "script/BuiltinTable.h"

namespace zarn {

class CScriptInterpreter;

// Each theme's handlers with their builtin names.
std::span<const BuiltinRegistration> ConversionBuiltins();
std::span<const BuiltinRegistration> StringBuiltins();
std::span<const BuiltinRegistration> SystemBuiltins();
std::span<const BuiltinRegistration> FileBuiltins();

// Fills the 29 general slots of the interpreter's builtin table.
bool RegisterGeneralBuiltins(CScriptInterpreter& interpreter);

}  // namespace zarn
