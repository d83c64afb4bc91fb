// The TDL builtins: the 34 builtins through which a meta-model's definition script builds the
// meta-model attached to its program, each a thin handler over one definition operation.
// Their handlers live in TdlBuiltins*.cpp by theme.
#pragma once

#include <span>

#include "script/BuiltinTable.h"

namespace zarn {

class CScriptInterpreter;

// Each theme's handlers with their builtin names.
std::span<const BuiltinRegistration> TypeTdlBuiltins();
std::span<const BuiltinRegistration> MenuTdlBuiltins();
std::span<const BuiltinRegistration> FormTdlBuiltins();
std::span<const BuiltinRegistration> ShapeTdlBuiltins();
// version and set_debug.
std::span<const BuiltinRegistration> ScriptTdlBuiltins();

// Fills the 34 TDL slots of the interpreter's builtin table: the definition layer's one
// registration, called at start-up for the interpreter that meta-models are loaded with.
bool RegisterTdlBuiltins(CScriptInterpreter& interpreter);

}  // namespace zarn
