// What the TML builtins' handlers share: the project document of the running program, handles
// as instances, and the notification that follows a successful change.
#pragma once

#include "app/zARNWin32Doc.h"
#include "script/BuiltinTable.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn::tml {

using builtins::AnyValue;
using builtins::ArgumentHasType;
using builtins::CheckOnly;
using builtins::DeclareResult;
using builtins::OptionalInt;
using builtins::OptionalOid;
using builtins::OptionalString;
using builtins::Require;
using builtins::RequireCount;
using builtins::RequireCountOf;
using builtins::SetHandleResult;
using builtins::SetStatusResult;

// The project document that the running program works on. A program with another model (or
// none) has no project: 2 is thrown.
CzARNWin32Doc& Document(CScriptInterpreter& interpreter);

// An OID handle as the document takes it: the document checks it before any use.
inline CInstance* AsInstance(void* handle) { return static_cast<CInstance*>(handle); }

// A handle as collections, iterators and lists take it: a collection of the document as it is,
// anything else as an instance (which the document validates before use).
CObject* AsObject(const CzARNWin32Doc& document, void* handle);
// The handle that gives an object they hold back to the script.
void* AsHandle(const CzARNWin32Doc& document, CObject* object);

// An INTEGER result that is not a status (0 on failure), with the status in `error_code`.
void SetCountResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                    std::int32_t value);
// A read's result: the value, or INTEGER 0 when the read failed, so that it always has a type;
// the status in `error_code`.
void SetReadResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                   const CScriptValue& value);
// An optional BOOL argument: false when the call has none.
inline bool OptionalBool(const CScriptInterpreter& interpreter, const CArgList& arguments,
                         std::size_t& position) {
  return position < arguments.size() && interpreter.GetArgBool(arguments, position) != 0;
}

// After a successful change: every view and form showing instance repaints and, with
// refreshNavigator, the Navigator relists it.
void NotifyOnSuccess(CzARNWin32Doc& document, error_t status, CInstance* instance,
                     bool refreshNavigator);

}  // namespace zarn::tml
