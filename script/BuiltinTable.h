// The builtin table: one slot per builtin name (slot = id - 27), each holding the handler that
// a subsystem registered for it, and the calling convention that every handler follows.
//
// Calling convention. The interpreter evaluates the call's arguments from left to right into
// an argument list, resets `error_code` (not in check mode), and calls
//   handler(interpreter, arguments, result)
// A handler
//   - checks the number of arguments first and throws CzARNPLError(55) for a wrong count;
//   - fetches its arguments in order with the interpreter's GetArg* fetchers (which throw 56
//     for a wrong type, 55 past the last argument), or reads them directly when any type will
//     do;
//   - in check mode (interpreter.IsCheckMode()) only gives `result` its type and returns,
//     changing nothing;
//   - in run mode does its work and always gives `result` a type (print alone gives none and
//     may not stand in an expression); a failure the script may handle is reported through
//     interpreter.SetErrorCode(n) with a result such as INTEGER 0, a failure that must stop the
//     script is thrown as CzARNPLError(n).
// The arguments are freed after the handler returns. A slot without a handler fails the call
// with 2 "Exception occurred" and a text naming the builtin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "script/ReservedNames.h"
#include "script/ScriptValue.h"

namespace zarn {

class CScriptInterpreter;

// The arguments of one call, owned by the call.
using CArgList = std::vector<std::unique_ptr<CScriptValue>>;

using BuiltinHandler = void (*)(CScriptInterpreter& interpreter, CArgList& arguments,
                                CScriptValue& result);

struct BuiltinRegistration {
  const char* name;
  BuiltinHandler handler;
};

class CBuiltinTable {
 public:
  // Slot of a builtin name, or -1.
  static int SlotOf(const char* name);
  static const char* NameOf(int slot) { return kBuiltinNames[slot]; }

  BuiltinHandler Handler(int slot) const { return handlers_[slot]; }
  // Fills the slots of the named builtins. All names must be builtin names; otherwise
  // nothing is registered and the answer is false. A later registration replaces an earlier
  // one.
  bool Register(std::span<const BuiltinRegistration> entries);
  // How many registrations have filled slots: what was learnt of a slot's handler holds while
  // this stays the same.
  std::uint64_t Changes() const { return changes_; }

 private:
  BuiltinHandler handlers_[kBuiltinCount] = {};
  std::uint64_t changes_ = 0;
};

}  // namespace zarn
