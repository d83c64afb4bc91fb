// Calls of user PROCEDUREs and FUNCTIONs: the callee's declaration is read from its token
// position into the local scope of the call level (or, once the level has learnt its layout in
// this token generation, that scope is reset as freshly declared), the arguments are matched to
// its parameters (by value, or bound to the caller's variable for VAR parameters), and its body
// runs.
#include <new>

#include "script/InterpreterInternals.h"

namespace zarn {

// The tree of the frame's body, decoded anew when it is no longer current; null while it runs
// (then the block is read as it stands).
inline CScriptInterpreter::StatementTree* CScriptInterpreter::BodyTree(CallFrame& frame) {
  StatementTree& tree = frame.bodyTree;
  if (IsCurrent(tree.key, frame.body, &frame.local)) return &tree;
  if (tree.active != 0) return nullptr;
  tree.nodes.clear();
  Stamp(tree.key, frame.body, &frame.local);
  return &tree;
}

// The body's tree as RunTree runs it: a block (most bodies) is reached without RunTree's own
// frame, which every level of a recursion would otherwise add to the stack.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunBodyTree(StatementTree& tree,
                                                                      Position& position,
                                                                      CSymbolTable* scope,
                                                                      CScriptValue* result) {
  if (tree.nodes.empty() || tree.nodes[0].kind != StatementTree::Node::kBlock) {
    return RunTree(tree, position, scope, result);
  }
  const StatementTree::Run run(tree);
  return RunTreeBlock(tree, 0, position, scope, result);
}

// A FUNCTION body `BEGIN RETURN e; END;` with e simple and its operands scalars now, run as
// the block would run it; false, with nothing done, for every other body.
inline bool CScriptInterpreter::ReturnSimple(CallFrame& frame, Position& position,
                                             CScriptValue* result, error_t& error) {
  if (result == nullptr) return false;
  SimpleExpression& expression = frame.simpleReturn;
  if (!IsCurrent(expression.key, frame.body, &frame.local) && !DecodeReturnSimple(frame)) {
    return false;
  }
  if (std::int32_t value = 0; expression.operands != 0 && IntegerResult(expression, value)) {
    result->SetInteger(value);
    error = ERR_NONE;
  } else if (!ComputeSimple(expression, *result, error)) {
    return false;
  }
  position = error == ERR_NONE ? frame.afterBody : expression.end;
  return true;
}

// The frame's routine's code where it runs the body: the one last found, while it holds, else
// as CodeOf finds it.
ZARN_HOT_INLINE CScriptInterpreter::RoutineCode* CScriptInterpreter::CodedBody(CallFrame& frame) {
  // A layout found uncoded keeps to the tree, which is never wrong.
  if (frame.uncoded) return nullptr;
  RoutineCode* code = frame.code;
  if (code != nullptr && code->key.position == frame.declaration &&
      code->key.tokens == tokenGeneration_ && code->key.scopes == CSymbolTable::ChangeCount()) {
    return code->usable && checkMode_ == 0 && traceLevel_ <= 0 ? code : nullptr;
  }
  return CodeOf(frame);
}

error_t CScriptInterpreter::CallProcedure(Position& position, const CScriptValue& callee,
                                          CSymbolTable* scope, CScriptValue* result) {
  if (OutOfRoom()) return ERR_MEMORY;
  if (Byte(position) != '(') return ERR_EXPECTED_OPEN_PAREN;
  const Position open = position++;
  CallLevel level(*this);
  CallFrame& frame = level.Frame();
  error_t error = ERR_NONE;
  if (checkMode_ == 0 && traceLevel_ <= 1 && frame.Learnt(tokenGeneration_, callee.Count())) {
    // The layout learnt by an earlier call of this level in this token generation: the
    // parameters and locals are reset and the arguments bound without reading the declaration.
    // INTEGER arguments that bind at once set every parameter, which then needs no reset.
    const std::size_t parameters = frame.parameters;
    if (!frame.Reset(parameters, frame.slots.size())) {
      position = frame.declaration;
      return ERR_MEMORY;
    }
    if (!frame.integerParameters || !BindIntegersAt(position, open, frame, scope)) {
      if (!frame.Reset(0, parameters)) {
        position = frame.declaration;
        return ERR_MEMORY;
      }
      if (BindSimple(position, open, frame, scope, error)) {
        if (error != ERR_NONE) return error;
      } else if (error = BindArguments(position, frame, scope); error != ERR_NONE) {
        return error;
      }
      // An argument's builtin may have raised it (INTEGER arguments bound at once call none).
      if (traceLevel_ > 1) {
        WriteTrace(");");
        WriteTrace("");
      }
    }
  } else if (!PrepareCall(position, open, frame, callee, scope, result, error)) {
    return error;
  }
  // The body, whose frames are the only ones a level of recursion adds to the stack.
  Position at = frame.body;
  if (!frame.mayReturnSimple || !ReturnSimple(frame, at, result, error)) {
    // The block as ExecuteBlock runs it while running.
    if (!frame.bodyIsBlock) {
      error = ERR_EXPECTED_BEGIN;
    } else if (RoutineCode* code = CodedBody(frame)) {
      error = RunCode(*code, frame, at, result);
    } else if (StatementTree* tree = BodyTree(frame)) {
      error = RunBodyTree(*tree, at, &frame.local, result);
    } else {
      error = ExecuteBlockAsRead(at, &frame.local, result);
    }
    if (error == kNotHere) error = ERR_EXPECTED_BEGIN;
  }
  // A RETURN switched check mode on for the rest of the body only.
  checkMode_ = 0;
  // An error inside the callee is reported where it arose, not at the call.
  if (error != ERR_NONE) position = at;
  return error;
}

// The call up to its body as the declaration reads: its parameters, return type and locals
// parsed where the frame does not hold them yet, the arguments bound. False, with the call's
// result in `error`, when no body runs: an error, or check mode, where the result only gets
// its declared type.
bool CScriptInterpreter::PrepareCall(Position& position, Position open, CallFrame& frame,
                                     const CScriptValue& callee, CSymbolTable* scope,
                                     CScriptValue* result, error_t& error) {
  Position declaration = callee.Count();
  if (error = PrepareFrame(frame, declaration); error != ERR_NONE) {
    position = declaration;
    return false;
  }
  if (BindSimple(position, open, frame, scope, error)) {
    if (error != ERR_NONE) return false;
  } else if (error = BindArguments(position, frame, scope); error != ERR_NONE) {
    return false;
  }

  const bool function = (callee.Type() & SV_FUNCTION) != 0;
  if (function && !frame.hasReturnType) {
    declaration = frame.afterParameters;
    if (error = ParseReturnType(declaration, frame.returnType, frame.returnCount,
                                frame.returnRowLength);
        error != ERR_NONE) {
      return false;
    }
    frame.afterReturnType = declaration;
    frame.hasReturnType = true;
  }
  if (IsCheckMode()) {
    error = function && result != nullptr && result->SetType(frame.returnType, frame.returnCount,
                                                             frame.returnRowLength) != 0
                ? ERR_MEMORY
                : ERR_NONE;
    return false;
  }
  if (traceLevel_ > 1) {
    WriteTrace(");");
    WriteTrace("");
  }
  if (error = PrepareBody(frame, declaration); error != ERR_NONE) {
    checkMode_ = 0;
    position = declaration;
    return false;
  }
  // A FUNCTION's layout is known with its return type, which a PROCEDURE has none of.
  frame.learnt = frame.hasReturnType || !function;
  frame.codedEntry = frame.learnt && frame.integerParameters && frame.bodyIsBlock &&
                     !frame.mayReturnSimple;
  return true;
}

// The parameters of the declaration at `declaration` in the frame's scope, fresh: declared
// anew, or reset when the frame already holds this declaration's layout. `declaration` ends
// after the parameter list (or where parsing it failed).
error_t CScriptInterpreter::PrepareFrame(CallFrame& frame, Position& declaration) {
  if (frame.Holds(tokenGeneration_, declaration)) {
    if (!frame.Reset()) return ERR_MEMORY;
    declaration = frame.afterParameters;
    return ERR_NONE;
  }
  frame.Forget();
  const Position at = declaration;
  if (error_t error = ParseParameters(declaration, frame.byReference, frame.local);
      error != ERR_NONE) {
    frame.local.Clear();
    return error;
  }
  try {
    frame.AddSlots(0);
  } catch (const std::bad_alloc&) {
    frame.Forget();
    return ERR_MEMORY;
  }
  frame.parameters = frame.slots.size();
  frame.integerParameters = true;
  for (const CallFrame::Slot& slot : frame.slots) {
    if (slot.type != SV_INTEGER) frame.integerParameters = false;
  }
  frame.afterParameters = declaration;
  frame.declaration = at;
  frame.generation = tokenGeneration_;
  return ERR_NONE;
}

// The arguments of the call, matched to the frame's parameters from left to right: by value,
// or bound to the caller's variable for VAR parameters.
error_t CScriptInterpreter::BindArguments(Position& position, CallFrame& frame,
                                          CSymbolTable* scope) {
  const bool tracing = !IsCheckMode() && traceLevel_ > 1;
  const std::size_t parameters = frame.parameters;
  for (std::size_t index = 0; index < parameters; ++index) {
    if (index == 0 ? Byte(position) == ')' : Byte(position) != ',') {
      return ERR_FORMAL_PARAMETER_COUNT;
    }
    if (index > 0) ++position;
    CSymbol* parameter = frame.slots[index].symbol;
    if (frame.byReference & (std::uint32_t{1} << index)) {
      CScriptValue* bound = nullptr;
      if (error_t error = ParseRefArgument(position, scope, bound); error != ERR_NONE) {
        return error;
      }
      if (!ShapesMatch(*parameter->value, *bound)) return ERR_TYPE_MISMATCH;
      if (!IsCheckMode()) frame.Bind(index, bound);
    } else {
      ScratchValue scratch(*this);
      CScriptValue& argument = *scratch;
      if (error_t error = EvaluateExpression(position, argument, scope); error != ERR_NONE) {
        return error;
      }
      if (IsCheckMode()) {
        if (!ShapesMatch(*parameter->value, argument)) return ERR_TYPE_MISMATCH;
      } else if (parameter->value->SameShape(argument)) {
        *parameter->value = std::move(argument);
      } else if (int error = parameter->value->Assign(argument); error != 0) {
        return static_cast<error_t>(error);
      }
    }
    if (tracing) TraceArgument(*parameter->value, index + 1 < parameters);
  }
  if (parameters == 0 && Byte(position) != ')') return ERR_FORMAL_PARAMETER_COUNT;
  if (Byte(position) == ',') return ERR_FORMAL_PARAMETER_COUNT;
  if (Byte(position) != ')') return ERR_EXPECTED_CLOSE_PAREN_ARGS;
  ++position;
  return ERR_NONE;
}

// The arguments of a call whose parameters are all INTEGERs, when each is an INTEGER by plain
// arithmetic (by value) or an INTEGER variable (VAR): bound as BindSimple binds them (the
// caller's scope is not the frame's, so the order cannot matter). False otherwise, with no
// VAR parameter bound; parameters by value may have been set, which every binding after it
// sets again.
ZARN_HOT_INLINE bool CScriptInterpreter::BindIntegers(const SimpleCall& call,
                                                                    CallFrame& frame) {
  if (frame.byReference != 0) return BindIntegersByReference(call, frame);
  const std::size_t parameters = frame.parameters;
  if (call.offsetForms) {
    for (std::size_t index = 0; index < parameters; ++index) {
      const SimpleCall::IntegerForm& form = call.integer[index];
      std::uint32_t value = form.offset;
      if (form.symbol != nullptr) {
        const CScriptValue& variable = *form.symbol->value;
        if (variable.Type() != SV_INTEGER) return false;
        value += static_cast<std::uint32_t>(variable.GetInteger());
      }
      frame.slots[index].symbol->value->SetInteger(static_cast<std::int32_t>(value));
    }
    return true;
  }
  for (std::size_t index = 0; index < parameters; ++index) {
    std::int32_t value = 0;
    if (!IntegerResult(call.argument[index], value)) return false;
    frame.slots[index].symbol->value->SetInteger(value);
  }
  return true;
}

// BindIntegers with some parameter by VAR: every argument read before any is bound. Apart
// from the calls, whose frames every level of a recursion adds to the stack.
[[gnu::noinline]] bool CScriptInterpreter::BindIntegersByReference(const SimpleCall& call,
                                                                   CallFrame& frame) {
  const std::size_t parameters = frame.parameters;
  std::int32_t values[SimpleCall::kMaxArguments];
  CScriptValue* bound[SimpleCall::kMaxArguments];
  for (std::size_t index = 0; index < parameters; ++index) {
    const SimpleExpression& argument = call.argument[index];
    bound[index] = nullptr;
    if (frame.byReference & (std::uint32_t{1} << index)) {
      CSymbol* symbol = argument.operands == 1 ? argument.symbols[0] : nullptr;
      if (symbol == nullptr || symbol->value->Type() != SV_INTEGER) return false;
      bound[index] = symbol->value;
    } else if (!IntegerResult(argument, values[index])) {
      return false;
    }
  }
  for (std::size_t index = 0; index < parameters; ++index) {
    if (bound[index] != nullptr) {
      frame.Bind(index, bound[index]);
    } else {
      frame.slots[index].symbol->value->SetInteger(values[index]);
    }
  }
  return true;
}

// The arguments of the call from the "(" at `open` bound as BindIntegers binds them, position
// then after the ")"; false otherwise.
ZARN_HOT_INLINE bool CScriptInterpreter::BindIntegersAt(Position& position,
                                                                      Position open,
                                                                      CallFrame& frame,
                                                                      CSymbolTable* scope) {
  // The lists of the sites this level was last called from, while they hold: the levels of
  // a recursion are each called from the same few sites of the level above, which the shared
  // table holds among the other levels' lists.
  SimpleCall* const* recent = frame.recentCalls;
  const SimpleCall* found = recent[0] != nullptr && IsCurrent(recent[0]->key, open, scope)
                                ? recent[0]
                            : recent[1] != nullptr && IsCurrent(recent[1]->key, open, scope)
                                ? recent[1]
                                : nullptr;
  if (found == nullptr) {
    SimpleCall& entry = CallArgumentsAt(open, scope);
    frame.recentCalls[1] = frame.recentCalls[0];
    frame.recentCalls[0] = &entry;
    found = &entry;
  }
  const SimpleCall& call = *found;
  if (static_cast<std::size_t>(call.arguments) != frame.parameters ||
      !BindIntegers(call, frame)) {
    return false;
  }
  position = call.end;
  return true;
}

// The arguments of the call from the "(" at `open`, when they are simple and every operand is
// a scalar now: bound as BindArguments binds them, with its errors at its positions. False,
// with nothing bound, when the full binding has to read them (it then finds what differs).
bool CScriptInterpreter::BindSimple(Position& position, Position open, CallFrame& frame,
                                    CSymbolTable* scope, error_t& error) {
  if (IsCheckMode() || traceLevel_ > 1) return false;
  const SimpleCall& call = CallArgumentsAt(open, scope);
  const std::size_t parameters = frame.parameters;
  if (call.arguments < 0 || static_cast<std::size_t>(call.arguments) != parameters) return false;
  if (frame.integerParameters && BindIntegers(call, frame)) {
    position = call.end;
    return true;
  }
  for (std::size_t index = 0; index < parameters; ++index) {
    const SimpleExpression& argument = call.argument[index];
    const std::uint32_t declared = frame.slots[index].type;
    if (frame.byReference & (std::uint32_t{1} << index)) {
      // A VAR parameter takes a declared scalar variable of its own type.
      if (argument.operands != 1 || argument.symbols[0] == nullptr) return false;
      std::uint32_t type = argument.symbols[0]->value->Type();
      if (!IsPlainScalar(type) || type != declared) return false;
    } else if (!IsPlainScalar(declared) || !OperandsAreScalars(argument)) {
      return false;
    }
  }
  // Simple arguments have no effects, so only what they compute can fail from here on.
  for (std::size_t index = 0; index < parameters; ++index) {
    const SimpleExpression& argument = call.argument[index];
    if (frame.byReference & (std::uint32_t{1} << index)) {
      frame.Bind(index, argument.symbols[0]->value);
      continue;
    }
    const CallFrame::Slot& slot = frame.slots[index];
    CScriptValue& parameter = *slot.symbol->value;
    if (std::int32_t value = 0; slot.type == SV_INTEGER && IntegerResult(argument, value)) {
      parameter.SetInteger(value);
      continue;
    }
    ComputeSimple(argument, parameter, error);
    if (error == ERR_NONE && parameter.Type() != slot.type) error = ERR_TYPE_MISMATCH;
    if (error != ERR_NONE) {
      position = argument.end;
      return true;
    }
  }
  position = call.end;
  return true;
}

// The frame's body decoded as `BEGIN RETURN e; END;`; false when it is not of that shape.
bool CScriptInterpreter::DecodeReturnSimple(CallFrame& frame) {
  SimpleExpression& expression = frame.simpleReturn;
  Position at = frame.body;
  frame.afterBody = 0;
  expression.operands = 0;
  Stamp(expression.key, frame.body, &frame.local);
  if (!IsKeywordAt(at, KW_BEGIN)) return false;
  at += 2;
  SkipLineMarkers(at);
  if (!IsKeywordAt(at, KW_RETURN)) return false;
  Decode(at + 2, &frame.local, expression);
  // Decoded from after RETURN, but known by the body's position.
  Stamp(expression.key, frame.body, &frame.local);
  at = expression.end;
  if (expression.operands == 0 || ExpectTerminator(at) != ERR_NONE ||
      !IsKeywordAt(at, KW_END)) {
    expression.operands = 0;
    return false;
  }
  at += 2;
  if (ExpectTerminator(at) != ERR_NONE) {
    expression.operands = 0;
    return false;
  }
  frame.afterBody = at;
  return true;
}

// The VAR locals of the routine, then `declaration` at its body's BEGIN. The locals are
// declared by the first call of the layout; later calls find them reset with the parameters.
error_t CScriptInterpreter::PrepareBody(CallFrame& frame, Position& declaration) {
  if (frame.hasBody) {
    declaration = frame.body;
    return ERR_NONE;
  }
  declaration = frame.hasReturnType ? frame.afterReturnType : frame.afterParameters;
  error_t error = ExpectTerminator(declaration);
  if (error == ERR_NONE) error = ParseVarSection(declaration, &frame.local);
  if (error != ERR_NONE && error != kNotHere) {
    frame.Forget();
    return error;
  }
  try {
    frame.AddSlots(frame.slots.size());
  } catch (const std::bad_alloc&) {
    frame.Forget();
    return ERR_MEMORY;
  }
  frame.body = declaration;
  frame.hasBody = true;
  frame.bodyIsBlock = IsKeywordAt(declaration, KW_BEGIN);
  Position first = declaration + 2;
  if (frame.bodyIsBlock) SkipLineMarkers(first);
  frame.mayReturnSimple = frame.bodyIsBlock && IsKeywordAt(first, KW_RETURN);
  return ERR_NONE;
}

error_t CScriptInterpreter::ParseRefArgument(Position& position, CSymbolTable* scope,
                                             CScriptValue*& value) {
  int id = 0;
  if (!IdentifierAt(position, id)) return ERR_INVALID_EXPRESSION;
  if (id <= kLastReservedId) return ERR_RESULT_BY_REFERENCE;
  position += 2;
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return ERR_UNDECLARED_NAME;
  std::uint32_t type = symbol->value->Type();
  if (type & SV_PROCEDURE) return ERR_PROCEDURE_IN_EXPRESSION;
  if (type & SV_FUNCTION) return ERR_RESULT_BY_REFERENCE;
  if (type & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) return ERR_ARRAY_BY_REFERENCE;
  value = symbol->value;
  return ERR_NONE;
}

void CScriptInterpreter::TraceCallStart(int id, bool function) {
  std::string line = function ? "executing function  - " : "executing procedure - ";
  const char* name = names_.GetName(id);
  line.append(name != nullptr ? name : "").append("(");
  WriteTrace(line.c_str());
}

void CScriptInterpreter::TraceArgument(const CScriptValue& value, bool more) {
  std::string text = value.ToString();
  if (value.IsString() || text.empty()) text = "\"" + text + "\"";
  if (more) text += ", ";
  WriteTrace(text.c_str());
}

}  // namespace zarn
