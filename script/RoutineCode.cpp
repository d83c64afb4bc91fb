// Routine bodies run from their compact codes (see RoutineCode): decoded once per state of the
// tokens and scopes, kept with the routine, and run statement by statement as the body's tree
// runs them. A call of a coded FUNCTION from a coded RETURN value starts the callee's code at
// once, so that a level of recursion adds this file's one frame to the native stack.
#include <new>

#include "script/InterpreterInternals.h"

namespace zarn {

// The parts of RunCode are inlined into it in optimised builds, as ZARN_HOT_INLINE does for
// functions: a level of recursion then adds one frame.
#ifdef __OPTIMIZE__
#define ZARN_LAMBDA_INLINE __attribute__((always_inline))
#else
#define ZARN_LAMBDA_INLINE
#endif

namespace {

bool IsCodedType(std::uint32_t type) {
  return type == SV_INTEGER || type == SV_REAL || type == SV_BOOL;
}

// The private types of the interpreter reach these as template arguments.
template <class Operand, class Frame>
ZARN_HOT_INLINE CScriptValue& ValueOf(const Operand& operand, const Frame& frame) {
  switch (operand.kind) {
    case Operand::kSlot: return *frame.slots[operand.slot].symbol->value;
    case Operand::kGlobal: return *operand.global->value;
    default: return const_cast<CScriptValue&>(operand.literal);
  }
}

// The INTEGER the expression gives by plain integer arithmetic, as IntegerResult finds it.
template <class Expression, class Frame>
ZARN_HOT_INLINE bool CodedInteger(const Expression& expression, const Frame& frame,
                                  std::int32_t& value) {
  const CScriptValue& left = ValueOf(expression.operand[0], frame);
  if (left.Type() != SV_INTEGER) return false;
  if (expression.operands == 1) {
    value = left.GetInteger();
    return true;
  }
  const CScriptValue& right = ValueOf(expression.operand[1], frame);
  if (right.Type() != SV_INTEGER) return false;
  return IntegerOperation(expression.integerOperator, left.GetInteger(), right.GetInteger(),
                          value) == IntegerOutcome::kInteger;
}

// `variable := expression` as AssignScalar performs it; false, with nothing done, otherwise.
template <class Expression, class Frame>
ZARN_HOT_INLINE bool AssignCoded(CScriptValue& variable, const Expression& expression,
                                 const Frame& frame) {
  return AssignScalarValue(
      variable, expression.operands, ValueOf(expression.operand[0], frame),
      expression.integerOperator,
      [&]() -> const CScriptValue& { return ValueOf(expression.operand[1], frame); });
}

// The truth of a condition of INTEGER or BOOL scalars as TreeCondition gives it; false, with
// nothing done, for any other.
template <class Expression, class Frame>
ZARN_HOT_INLINE bool CodedHolds(const Expression& condition, const Frame& frame, bool& holds) {
  const CScriptValue& left = ValueOf(condition.operand[0], frame);
  if (condition.operands == 1) {
    if (left.Type() == SV_BOOL) {
      holds = left.GetBool();
    } else if (left.Type() == SV_INTEGER) {
      holds = left.GetInteger() != 0;
    } else {
      return false;
    }
    return true;
  }
  const CScriptValue& right = ValueOf(condition.operand[1], frame);
  std::int32_t value = 0;
  if (left.Type() != SV_INTEGER || right.Type() != SV_INTEGER ||
      IntegerOperation(condition.integerOperator, left.GetInteger(), right.GetInteger(),
                       value) == IntegerOutcome::kNone) {
    return false;
  }
  holds = value != 0;
  return true;
}

}  // namespace

CScriptInterpreter::RoutineCode* CScriptInterpreter::CodeAt(Position declaration) {
  std::unique_ptr<RoutineCode>& code = routineCodes_[declaration];
  if (code == nullptr) {
    code = std::make_unique<RoutineCode>();
    code->key.position = declaration;
  }
  return code.get();
}

// The code of the routine the frame holds, current, where its body is coded and it may run
// now (outside check mode and trace); else null, the body then taking the tree.
CScriptInterpreter::RoutineCode* CScriptInterpreter::CodeOf(CallFrame& frame) {
  if (checkMode_ != 0 || traceLevel_ > 0) return nullptr;
  RoutineCode* code = frame.code;
  if (code == nullptr || code->key.position != frame.declaration) {
    try {
      code = CodeAt(frame.declaration);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    frame.code = code;
  }
  if ((code->key.tokens != tokenGeneration_ || code->key.scopes != CSymbolTable::ChangeCount()) &&
      !RefreshCode(*code, frame)) {
    return nullptr;
  }
  if (!code->usable) {
    frame.uncoded = true;
    return nullptr;
  }
  return code;
}

// The code decoded anew from the frame, which holds the routine's layout. One that decodes as
// it did is kept (its runs in progress go on), what it remembered of checks forgotten; another
// replaces it unless it is running, false then (this call takes the tree).
bool CScriptInterpreter::RefreshCode(RoutineCode& code, CallFrame& frame) {
  RoutineCode fresh;
  fresh.key.position = code.key.position;
  bool decoded = false;
  try {
    decoded = DecodeCode(fresh, frame);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  if (!decoded) {
    fresh = RoutineCode();
    fresh.key.position = code.key.position;
  }
  if (code.key.tokens != 0 && fresh.usable == code.usable &&
      fresh.fingerprint == code.fingerprint) {
    for (RoutineCode::Statement& statement : code.statements) {
      statement.skipped[0].known = statement.skipped[1].known = statement.rest.known = false;
    }
    Stamp(code.key, code.key.position, nullptr);
    return true;
  }
  if (code.active != 0) return false;
  fresh.active = 0;
  code = std::move(fresh);
  Stamp(code.key, code.key.position, nullptr);
  return true;
}

// The frame's body decoded into `code`: true, with `usable` saying whether every part of it is
// of a coded kind. Throws std::bad_alloc without memory.
bool CScriptInterpreter::DecodeCode(RoutineCode& code, CallFrame& frame) {
  using Statement = RoutineCode::Statement;
  using Operand = RoutineCode::Operand;
  using Expression = RoutineCode::Expression;
  constexpr std::size_t kMaxStatements = 64;
  code.usable = false;
  std::vector<std::uintptr_t>& print = code.fingerprint;
  const auto note = [&print](std::uintptr_t value) { print.push_back(value); };
  if (!frame.learnt || !frame.bodyIsBlock || frame.byReference != 0 || frame.arraySlots ||
      frame.slots.size() > 0xffff) {
    return true;
  }
  for (const CallFrame::Slot& slot : frame.slots) {
    if (!IsCodedType(slot.type) || slot.count != 0) return true;
    note(slot.type);
  }
  note(frame.parameters);
  note(frame.body);
  CSymbolTable* scope = &frame.local;

  const auto resolve = [&](CSymbol* symbol, const CScriptValue& literal, Operand& operand) {
    if (symbol == nullptr) {
      if (!IsCodedType(literal.Type())) return false;
      operand.kind = Operand::kLiteral;
      if (operand.literal.Copy(literal) != 0) throw std::bad_alloc();
      note(literal.Type());
      if (literal.Type() == SV_REAL) {
        const double real = literal.GetReal();
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof real);
        __builtin_memcpy(&bits, &real, sizeof bits);
        note(static_cast<std::uintptr_t>(bits));
      } else {
        note(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(
            literal.Type() == SV_BOOL ? (literal.GetBool() ? 1 : 0) : literal.GetInteger())));
      }
      return true;
    }
    for (std::size_t index = 0; index < frame.slots.size(); ++index) {
      if (frame.slots[index].symbol == symbol) {
        operand.kind = Operand::kSlot;
        operand.slot = static_cast<std::uint16_t>(index);
        note(0x10000 + index);
        return true;
      }
    }
    if (symbol->id == kErrorCodeId || !IsCodedType(symbol->value->Type())) return false;
    operand.kind = Operand::kGlobal;
    operand.global = symbol;
    note(reinterpret_cast<std::uintptr_t>(symbol));
    note(symbol->value->Type());
    return true;
  };
  const auto expression = [&](const SimpleExpression& simple, Expression& into) {
    if (simple.operands == 0) return false;
    into.operands = simple.operands;
    for (int k = 0; k < simple.operands; ++k) {
      if (!resolve(simple.symbols[k], simple.literals[k], into.operand[k])) return false;
    }
    into.op = simple.op;
    into.integerOperator = simple.integerOperator;
    into.end = simple.end;
    note(static_cast<std::uintptr_t>(simple.operands));
    note(reinterpret_cast<std::uintptr_t>(simple.op));
    note(static_cast<std::uintptr_t>(simple.integerOperator));
    note(simple.end);
    return true;
  };

  // A statement at `at`, added to the code: its index, or -1 where it is of no coded kind.
  // `inBody`: the body of an IF level, where an IF may stand only after ELSE (`elseIf`).
  const auto statementAt = [&](auto& self, Position at, bool inBody, bool elseIf) -> int {
    if (code.statements.size() >= kMaxStatements) return -1;
    Statement statement;
    statement.start = at;
    note(at);
    int id = 0;
    if (!IdentifierAt(at, id)) return -1;
    if (id > kLastReservedId) {
      SimpleAssignment assignment;
      Decode(at, scope, assignment);
      if (assignment.target == nullptr || assignment.general || assignment.callee != nullptr) {
        return -1;
      }
      CScriptValue none;
      if (!resolve(assignment.target, none, statement.target) ||
          !expression(assignment.expression, statement.value)) {
        return -1;
      }
      statement.kind = Statement::kAssign;
      statement.after = assignment.end;
    } else if (id == KW_IF && (!inBody || elseIf)) {
      SimpleExpression condition;
      Decode(at + 2, scope, condition);
      if (!expression(condition, statement.value) || !IsKeywordAt(condition.end, KW_THEN)) {
        return -1;
      }
      statement.kind = Statement::kIf;
      if (condition.operands == 2) statement.truth = ComparisonTruth(condition.integerOperator);
      note(statement.truth);
      statement.body = condition.end + 2;
      SkipLineMarkers(statement.body);
      const int then = self(self, statement.body, true, false);
      if (then < 0) return -1;
      statement.thenStatement = then;
      statement.thenEnd = code.statements[then].after;
      Position after = statement.thenEnd;
      if (IsKeywordAt(after, KW_ELSE)) {
        after += 2;
        SkipLineMarkers(after);
        statement.elseBody = after;
        const int otherwise = self(self, after, true, true);
        if (otherwise < 0) return -1;
        statement.elseStatement = otherwise;
        after = code.statements[otherwise].after;
      }
      statement.after = after;
      note(statement.thenEnd);
      note(statement.elseBody);
    } else if (id == KW_RETURN) {
      if (Byte(at + 2) == ';') return -1;
      SimpleExpression value;
      Decode(at + 2, scope, value);
      Position after = 0;
      if (value.operands != 0 && Byte(value.end) != '(') {
        if (!expression(value, statement.value)) return -1;
        statement.kind = Statement::kReturn;
        after = value.end;
      } else {
        auto flat = std::make_unique<FlatExpression>();
        Decode(at + 2, scope, *flat);
        if (flat->operands < 2 || !flat->calls || !flat->userCalls || flat->elements) return -1;
        for (int k = 0; k < flat->operands - 1; ++k) {
          const IntegerOperator op = flat->integerOps[k];
          if (op != IntegerOperator::kAdd && op != IntegerOperator::kSubtract &&
              op != IntegerOperator::kMultiply) {
            return -1;
          }
          note(static_cast<std::uintptr_t>(op));
        }
        for (int k = 0; k < flat->operands; ++k) {
          statement.call[k] = -1;
          note(flat->operandAt[k]);
          note(static_cast<std::uintptr_t>(flat->callId[k] + 2));
          if (flat->callId[k] > 0) return -1;
          if (flat->callId[k] != FlatExpression::kUserCall) continue;
          CSymbol* callee = flat->symbols[k];
          if (callee == nullptr || !(callee->value->Type() & SV_FUNCTION) ||
              Byte(flat->operandAt[k] + 2) != '(') {
            return -1;
          }
          SimpleCall arguments;
          Decode(flat->operandAt[k] + 2, scope, arguments);
          if (arguments.arguments < 0) return -1;
          RoutineCode::Call call;
          call.callee = callee;
          call.arguments = arguments.arguments;
          for (int a = 0; a < arguments.arguments; ++a) {
            if (!expression(arguments.argument[a], call.argument[a])) return -1;
          }
          call.end = arguments.end;
          call.offsetForms = true;
          for (int a = 0; a < call.arguments; ++a) {
            Expression& argument = call.argument[a];
            const bool literalFirst = argument.operand[0].kind == Operand::kLiteral;
            const bool literalSecond =
                argument.operands == 2 && argument.operand[1].kind == Operand::kLiteral;
            const auto literal = [](const Operand& operand) {
              return operand.literal.Type() == SV_INTEGER
                         ? static_cast<std::uint32_t>(operand.literal.GetInteger())
                         : 0u;
            };
            if (argument.operands == 1) {
              call.bare[a] = literalFirst;
              call.offset[a] = literalFirst ? literal(argument.operand[0]) : 0;
              call.offsetForms = call.offsetForms &&
                                 (!literalFirst || argument.operand[0].literal.Type() == SV_INTEGER);
            } else if (!literalFirst && literalSecond &&
                       argument.operand[1].literal.Type() == SV_INTEGER &&
                       (argument.integerOperator == IntegerOperator::kAdd ||
                        argument.integerOperator == IntegerOperator::kSubtract)) {
              call.offset[a] = argument.integerOperator == IntegerOperator::kAdd
                                   ? literal(argument.operand[1])
                                   : 0u - literal(argument.operand[1]);
            } else {
              call.offsetForms = false;
            }
          }
          note(reinterpret_cast<std::uintptr_t>(callee));
          note(static_cast<std::uintptr_t>(call.arguments));
          note(call.end);
          statement.call[k] = static_cast<int>(code.calls.size());
          code.calls.push_back(std::move(call));
        }
        note(static_cast<std::uintptr_t>(flat->items));
        for (int i = 0; i < flat->items; ++i) {
          note(static_cast<std::uintptr_t>(flat->postfix[i].kind) * 256 + flat->postfix[i].index);
        }
        after = flat->end;
        statement.kind = Statement::kReturnCalls;
        statement.flat = std::move(flat);
      }
      note(after);
      if (ExpectTerminator(after) != ERR_NONE) return -1;
      statement.after = after;
    } else {
      return -1;
    }
    note(statement.kind);
    note(statement.after);
    code.statements.push_back(std::move(statement));
    return static_cast<int>(code.statements.size()) - 1;
  };

  Position at = frame.body;
  if (!IsKeywordAt(at, KW_BEGIN)) return true;
  at += 2;
  SkipLineMarkers(at);
  code.first = at;
  while (!IsKeywordAt(at, KW_END)) {
    const int index = statementAt(statementAt, at, false, false);
    if (index < 0) return true;
    code.list.push_back(index);
    at = code.statements[index].after;
  }
  code.endStart = at;
  at += 2;
  if (ExpectTerminator(at) != ERR_NONE) return true;
  code.afterEnd = at;
  note(code.endStart);
  note(code.afterEnd);
  code.usable = !code.list.empty();
  return true;
}

namespace {

// Whether the code still holds for the tokens and scopes, as a tree's TreeHolds.
template <class Code>
ZARN_HOT_INLINE bool Holds(const Code& code, std::uint64_t tokens) {
  return code.key.tokens == tokens && code.key.scopes == CSymbolTable::ChangeCount();
}

}  // namespace

// A statement of a code run as the general statement, which leaves nothing known to hold.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunGeneral(bool& held, Position& position,
                                                      CSymbolTable* scope, CScriptValue* result) {
  held = false;
  return PerformStatement(position, scope, result);
}

// The code's statements from its block's first on, as RunTreeBlock runs the block: its step,
// each statement's, and once a RETURN has run the rest only checked.
error_t CScriptInterpreter::RunCode(RoutineCode& code, CallFrame& frame, Position& position,
                                    CScriptValue* result) {
  using Statement = RoutineCode::Statement;
  struct Active {
    int& count;
    explicit Active(int& c) : count(c) { ++count; }
    ~Active() { --count; }
  } active(code.active);
  CSymbolTable* const scope = &frame.local;
  position = code.first;
  if (OutOfRoom()) return ERR_MEMORY;
  // As the block's `held`: nothing else has run since the code was seen to hold, so each
  // statement pays its step only.
  bool held = true;
  error_t error = ERR_NONE;

  // What a run only checks at position, passed over by its memo on the terms on which
  // SkipRemembered passes a tree's, else checked as CheckTreeBody checks it.
  const auto check = [&](RoutineCode::Memo& memo, CheckedKind kind) ZARN_LAMBDA_INLINE -> error_t {
    const std::uint32_t resultType = ResultType(result);
    // While nothing else has run the code holds; the scope is that of the call level running
    // it, which binds nothing by reference, so a check in it may be remembered.
    const bool current = held || Holds(code, tokenGeneration_);
    if (memo.known && (kind != kBody || checkMode_ == 0) && memo.resultType == resultType &&
        StackPosition() >= memo.stack && stepsLeft_ >= memo.steps && current) {
      stepsLeft_ -= memo.steps;
      position = memo.end;
      return ERR_NONE;
    }
    held = false;
    const std::uintptr_t stack = StackPosition();
    const bool running = kind != kBody || checkMode_ == 0;
    const Position start = position;
    const error_t checkError = ExecuteChecked(position, scope, result, kind);
    const CheckedBody& checked =
        (kind == kBody ? checkedBodies_ : checkedRests_)[SlotOf(start, scope)];
    memo.known = running && current && checkError == ERR_NONE &&
                 IsCurrent(checked.key, start, scope) && checked.kind == kind &&
                 checked.result == nullptr && checked.resultType == resultType &&
                 checked.end == position;
    memo.resultType = resultType;
    memo.stack = stack;
    memo.steps = checked.steps;
    memo.end = position;
    return checkError;
  };

  // A statement whose step is paid, position at its start: run from its code, or where its
  // operands are not of the types decoded, as the general statement. (The parts of a run are
  // lambdas that call no other lambda: one that did made the compiler keep every part's
  // captures in memory, and each level of a recursion build them anew.)
  const auto run = [&](const Statement& statement) ZARN_LAMBDA_INLINE -> error_t {
    switch (statement.kind) {
      case Statement::kAssign:
        if (AssignCoded(ValueOf(statement.target, frame), statement.value, frame)) {
          position = statement.after;
          return ERR_NONE;
        }
        return RunGeneral(held, position, scope, result);
      case Statement::kReturn: {
        if (result == nullptr) return RunGeneral(held, position, scope, result);
        const RoutineCode::Expression& value = statement.value;
        if (std::int32_t integer = 0; CodedInteger(value, frame, integer)) {
          error = static_cast<error_t>(result->SetInteger(integer));
        } else {
          const CScriptValue& left = ValueOf(value.operand[0], frame);
          if (value.operands == 1) {
            if (!IsPlainScalar(left.Type())) return RunGeneral(held, position, scope, result);
            error = static_cast<error_t>(result->Copy(left));
          } else {
            const CScriptValue& right = ValueOf(value.operand[1], frame);
            if (left.Type() == SV_INTEGER && right.Type() == SV_INTEGER &&
                ApplyIntegerOperator(value.integerOperator, left.GetInteger(),
                                     right.GetInteger(), *result)) {
              error = ERR_NONE;
            } else if (left.Type() == SV_REAL && right.Type() == SV_REAL &&
                       ApplyRealOperator(value.integerOperator, left.GetReal(), right.GetReal(),
                                         *result)) {
              error = ERR_NONE;
            } else if (!IsPlainScalar(left.Type()) || !IsPlainScalar(right.Type())) {
              return RunGeneral(held, position, scope, result);
            } else {
              error = static_cast<error_t>(result->Copy(left));
              if (error == ERR_NONE) {
                error = static_cast<error_t>(value.op->operation(*result, right, false));
              }
            }
          }
        }
        if (error != ERR_NONE) {
          position = value.end;
          return error;
        }
        // The ";" and line ends after the value, as ExpectTerminator passes them.
        checkMode_ = 1;
        position = statement.after;
        return ERR_NONE;
      }
      case Statement::kReturnCalls: {
        if (result == nullptr) return RunGeneral(held, position, scope, result);
        held = false;
        position = statement.start + 2;
        error = RunCodeCalls(code, static_cast<int>(&statement - code.statements.data()), frame,
                             position, *result);
        if (error != ERR_NONE) return error;
        checkMode_ = 1;
        position = statement.after;
        return ERR_NONE;
      }
      default: return ERR_STATEMENT;
    }
  };
  // An IF from its first level, as RunTreeIf runs it, each body with its step as RunIfBody
  // runs it.
  const auto branch = [&](const Statement* level) ZARN_LAMBDA_INLINE -> error_t {
    for (;;) {
      bool holds = false;
      if (level->truth != 0) {
        const CScriptValue& left = ValueOf(level->value.operand[0], frame);
        const CScriptValue& right = ValueOf(level->value.operand[1], frame);
        if (left.Type() != SV_INTEGER || right.Type() != SV_INTEGER) {
          position = level->start;
          return RunGeneral(held, position, scope, result);
        }
        const std::int32_t a = left.GetInteger(), b = right.GetInteger();
        holds = ((level->truth >> ((a > b) - (a < b) + 1)) & 1) != 0;
      } else if (!CodedHolds(level->value, frame, holds)) {
        position = level->start;
        return RunGeneral(held, position, scope, result);
      }
      position = level->body;
      if (holds) {
        if (OutOfRoom()) return ERR_MEMORY;
        if (error_t taken = run(code.statements[level->thenStatement]); taken != ERR_NONE) {
          return taken == kNotHere ? ERR_STATEMENT : taken;
        }
        if (position != level->thenEnd) {
          held = false;
          if (!IsKeywordAt(position, KW_ELSE)) return ERR_NONE;
          position += 2;
          SkipLineMarkers(position);
          return ExecuteChecked(position, scope, result, kBody);
        }
        if (level->elseStatement < 0) return ERR_NONE;
        position = level->elseBody;
        RoutineCode::Memo& memo = const_cast<RoutineCode::Memo&>(level->skipped[1]);
        return check(memo, kBody);
      }
      RoutineCode::Memo& memo = const_cast<RoutineCode::Memo&>(level->skipped[0]);
      if (error_t skipped = check(memo, kBody); skipped != ERR_NONE) return skipped;
      if (position != level->thenEnd) {
        held = false;
        if (!IsKeywordAt(position, KW_ELSE)) return ERR_NONE;
        position += 2;
        SkipLineMarkers(position);
        return ExecuteBodyAsRead(position, scope, result);
      }
      if (level->elseStatement < 0) return ERR_NONE;
      position = level->elseBody;
      const Statement& otherwise = code.statements[level->elseStatement];
      if (OutOfRoom()) return ERR_MEMORY;
      if (otherwise.kind != Statement::kIf) {
        const error_t taken = run(otherwise);
        return taken == kNotHere ? ERR_STATEMENT : taken;
      }
      level = &otherwise;
    }
  };

  // The block's END and ";" at position, as a block read as it stands closes.
  const auto close = [&]() -> error_t {
    if (!IsKeywordAt(position, KW_END)) return ERR_EXPECTED_END;
    position += 2;
    return ExpectTerminator(position);
  };
  // The rest of the block from position read as it stands, as a block whose tree no longer
  // holds reads it.
  const auto readRest = [&]() -> error_t {
    if (error_t rest = RunStatements(position, scope, result, false); rest != ERR_NONE) {
      return rest;
    }
    return close();
  };

  const std::size_t count = code.list.size();
  for (std::size_t k = 0; k < count; ++k) {
    Statement& statement = code.statements[code.list[k]];
    // Not where the code has it (the general statement ended elsewhere).
    if (!held && position != statement.start) return readRest();
    if (held) {
      if (stepsLeft_ == 0) return ERR_MEMORY;
      --stepsLeft_;
    } else if (OutOfRoom()) {
      return ERR_MEMORY;
    }
    error = statement.kind == Statement::kIf ? branch(&statement) : run(statement);
    if (error == kNotHere) return close();
    if (error != ERR_NONE) return error;
    if (__builtin_expect(checkMode_ != 0, 0)) {
      // The rest after the statement in whose run a RETURN ran, as FinishTreeBlock takes it:
      // a rest that is only the END pays that statement's step.
      if (k + 1 == count && position == code.endStart) {
        if (OutOfRoom()) return ERR_MEMORY;
        position = code.afterEnd;
        return ERR_NONE;
      }
      const bool returned =
          statement.kind == Statement::kReturn || statement.kind == Statement::kReturnCalls;
      if (error = check(statement.rest, returned ? kRestAfterReturn : kRest); error != ERR_NONE) {
        return error;
      }
      // The END and ";" where the decoding found them.
      if (position == code.endStart) {
        position = code.afterEnd;
        return ERR_NONE;
      }
      return close();
    }
  }
  if (position != code.endStart) return readRest();
  if (held) {
    if (stepsLeft_ == 0) return ERR_MEMORY;
    --stepsLeft_;
  } else if (OutOfRoom()) {
    return ERR_MEMORY;
  }
  position = code.afterEnd;
  return ERR_NONE;
}

// A RETURN value with calls of user FUNCTIONs, from its first operand, as EvaluateWithCalls
// evaluates it: each operand read left to right (a call made once its arguments are placed),
// then the operators.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunCodeCalls(RoutineCode& code, int index,
                                                         CallFrame& caller, Position& position,
                                                         CScriptValue& result) {
  const RoutineCode::Statement& statement = code.statements[index];
  const FlatExpression& entry = *statement.flat;
  const int operands = entry.operands;
  if (frameDepth_ == frames_.size()) frames_.push_back(std::make_unique<ExpressionFrame>());
  ExpressionFrame& frame = *frames_[frameDepth_];
  DepthScope frameScope(frameDepth_);
  const CScriptValue* values[FlatExpression::kMaxOperands];
  bool held[FlatExpression::kMaxOperands];
  error_t error = ERR_NONE;
  for (int k = 0; k < operands && error == ERR_NONE; ++k) {
    position = entry.operandAt[k];
    held[k] = true;
    CScriptValue& value = frame.operandValues[k];
    values[k] = &value;
    const int call = statement.call[k];
    if (call >= 0 && (code.calls[call].callee->value->Type() & SV_FUNCTION)) {
      if (OutOfRoom()) {
        error = ERR_MEMORY;
        break;
      }
      value.Release();
      if (traceLevel_ > 1) TraceCallStart(code.calls[call].callee->id, true);
      position += 2;
      error = CallCoded(code, call, caller, position, value);
      if (error == ERR_NONE && value.Type() == 0) error = ERR_NO_VALUE_RETURNED;
    } else {
      error = EvaluateOperand(position, value, &caller.local);
      if (error == ERR_NONE && value.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
    }
  }
  if (error == ERR_NONE) {
    std::int32_t stack[FlatExpression::kMaxOperands];
    bool raw = true;
    int depth = 0, i = 0;
    if (entry.items == 3 && entry.postfix[2].kind == FlatExpression::kBinary) {
      // Two operands and their operator, the commonest shape, without the walk.
      const CScriptValue& left = *values[entry.postfix[0].index];
      const CScriptValue& right = *values[entry.postfix[1].index];
      raw = left.Type() == SV_INTEGER && right.Type() == SV_INTEGER &&
            IntegerOperation(entry.integerOps[entry.postfix[2].index], left.GetInteger(),
                             right.GetInteger(), stack[0]) == IntegerOutcome::kInteger;
      i = 3;
    }
    for (; i < entry.items && raw; ++i) {
      const FlatExpression::Item item = entry.postfix[i];
      if (item.kind == FlatExpression::kOperand) {
        const CScriptValue& operand = *values[item.index];
        raw = operand.Type() == SV_INTEGER;
        stack[depth++] = operand.GetInteger();
      } else {
        --depth;
        raw = item.kind == FlatExpression::kBinary &&
              IntegerOperation(entry.integerOps[item.index], stack[depth - 1], stack[depth],
                               stack[depth - 1]) == IntegerOutcome::kInteger;
      }
    }
    position = entry.end;
    if (raw) {
      result.SetInteger(stack[0]);
      return ERR_NONE;
    }
    error = ApplyGeneralOperators(entry, frame, values, held, result);
  }
  for (int k = 0; k < operands; ++k) {
    CScriptValue& value = frame.operandValues[k];
    if (value.Type() & (SV_ARRAY_MASK | SV_DATE)) value.Release();
  }
  return error;
}

// A call from a coded RETURN value, position at its "(": where the callee's level holds its
// layout and its code, with INTEGER arguments that bind at once, as CallProcedure makes it on
// its learnt way with the callee's code for its body; else by CallProcedure itself.
ZARN_HOT_INLINE error_t CScriptInterpreter::CallCoded(RoutineCode& callerCode, int index,
                                                      CallFrame& caller, Position& position,
                                                      CScriptValue& result) {
  RoutineCode::Call& call = callerCode.calls[index];
  const CScriptValue& routine = *call.callee->value;
  const Position declaration = routine.Count();
  CallFrame* next = callDepth_ < callFrames_.size() ? callFrames_[callDepth_].get() : nullptr;
  bool coded = next != nullptr && checkMode_ == 0 && traceLevel_ <= 0 &&
               next->Learnt(tokenGeneration_, declaration) && next->codedEntry &&
               next->parameters == static_cast<std::size_t>(call.arguments);
  // The arguments go straight into the level's parameters: they read only the caller's level
  // and globals, and CallProcedure binds every parameter anew where it takes the call.
  if (coded && call.offsetForms) {
    for (int a = 0; a < call.arguments; ++a) {
      std::uint32_t value = call.offset[a];
      if (!call.bare[a]) {
        const CScriptValue& operand = ValueOf(call.argument[a].operand[0], caller);
        if (operand.Type() != SV_INTEGER) {
          coded = false;
          break;
        }
        value += static_cast<std::uint32_t>(operand.GetInteger());
      }
      next->slots[a].symbol->value->SetInteger(static_cast<std::int32_t>(value));
    }
  } else if (coded) {
    for (int a = 0; a < call.arguments; ++a) {
      std::int32_t value = 0;
      if (!CodedInteger(call.argument[a], caller, value)) {
        coded = false;
        break;
      }
      next->slots[a].symbol->value->SetInteger(value);
    }
  }
  RoutineCode* code = coded ? call.code : nullptr;
  if (coded && (code == nullptr || code->key.position != declaration ||
                !Holds(*code, tokenGeneration_) || !code->usable)) {
    code = CodeOf(*next);
    call.code = code;
  }
  if (code == nullptr) return CallProcedure(position, routine, &caller.local, &result);
  // The call's step; its stack room was found with the operand's, in this same native frame.
  if (stepsLeft_ == 0) return ERR_MEMORY;
  --stepsLeft_;
  // The level of a coded routine binds nothing by reference and declares no array, so it has
  // nothing to let go when it ends, as a CallLevel's frame has.
  const DepthScope level(callDepth_);
  CallFrame& frame = *next;
  if (!frame.Reset(frame.parameters, frame.slots.size())) {
    position = frame.declaration;
    return ERR_MEMORY;
  }
  position = call.end;
  Position at = frame.body;
  error_t error = RunCode(*code, frame, at, &result);
  if (error == kNotHere) error = ERR_EXPECTED_BEGIN;
  checkMode_ = 0;
  if (error != ERR_NONE) position = at;
  return error;
}

}  // namespace zarn
