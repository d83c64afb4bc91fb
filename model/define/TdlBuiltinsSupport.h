// What the TDL builtins' handlers share: the meta-model being defined, and the helpers of every
// builtin family (counts, optional arguments, handle and status results).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/define/MetaModelDefinition.h"
#include "script/BuiltinTable.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn::tdl {

using builtins::DeclareResult;
using builtins::Require;
using builtins::RequireCount;
using builtins::AnyValue;
using builtins::ArgumentHasType;
using builtins::CheckOnly;
using builtins::OptionalInt;
using builtins::OptionalOid;
using builtins::OptionalString;
using builtins::OptionalValue;
using builtins::RequireCountOf;
using builtins::SetHandleResult;
using builtins::SetStatusResult;

// The definition operations of the meta-model attached to the running program. A program
// without one cannot define anything: 2 is thrown.
CMetaModelDefinition Definition(CScriptInterpreter& interpreter);
CMetaModel& DefinedMetaModel(CScriptInterpreter& interpreter);

}  // namespace zarn::tdl
