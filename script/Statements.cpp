// Statements: blocks, assignments (with indexes and `.property` targets) and calls as
// statements, FOR, WHILE, IF and RETURN, each also read in check mode where it does not run.
#include <cmath>
#include <limits>

#include "script/InterpreterInternals.h"

namespace zarn {

namespace {

bool IsArray(std::uint32_t type) { return (type & SV_ARRAY_MASK) != 0; }
std::uint32_t ElementType(std::uint32_t type) { return (type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT; }

}  // namespace

error_t CScriptInterpreter::ExecuteBlock(Position& position, CSymbolTable* scope,
                                         CScriptValue* result) {
  if (!IsKeywordAt(position, KW_BEGIN)) return kNotHere;
  if (checkMode_ == 0) {
    if (StatementTree* tree = TreeAt(position, scope)) {
      return RunTree(*tree, position, scope, result);
    }
  }
  return ExecuteBlockAsRead(position, scope, result);
}

error_t CScriptInterpreter::ExecuteBlockAsRead(Position& position, CSymbolTable* scope,
                                               CScriptValue* result) {
  if (!IsKeywordAt(position, KW_BEGIN)) return kNotHere;
  position += 2;
  SkipLineMarkers(position);
  error_t error = ExecuteStatementList(position, scope, result);
  if (error != ERR_NONE) return error;
  if (!IsKeywordAt(position, KW_END)) return ERR_EXPECTED_END;
  position += 2;
  return ExpectTerminator(position);
}

// Statements one after another until one does not start; a statement directly after a
// RETURN is unreachable. Once a RETURN has run, the rest is only checked.
error_t CScriptInterpreter::ExecuteStatementList(Position& position, CSymbolTable* scope,
                                                 CScriptValue* result) {
  // Counted as a step of its own: a loop round over an empty block runs no statement.
  if (OutOfRoom()) return ERR_MEMORY;
  return RunStatements(position, scope, result, false);
}

// The statements of a list from position on, as ExecuteStatementList runs them (`afterReturn`:
// the statement before them was a RETURN). In check mode, as ExecuteChecked reads the rest of
// a list, none runs, so none hands the rest over to a check of its own.
error_t CScriptInterpreter::RunStatements(Position& position, CSymbolTable* scope,
                                          CScriptValue* result, bool afterReturn) {
  for (;;) {
    const bool running = checkMode_ == 0;
    bool isReturn = IsKeywordAt(position, KW_RETURN);
    error_t error = ExecuteStatement(position, scope, result);
    if (error == kNotHere) return ERR_NONE;
    if (error != ERR_NONE) return error;
    if (afterReturn) return ERR_UNREACHABLE_CODE;
    afterReturn = isReturn;
    if (running && checkMode_ != 0) {
      return ExecuteChecked(position, scope, result, afterReturn ? kRestAfterReturn : kRest);
    }
  }
}

error_t CScriptInterpreter::ExecuteBody(Position& position, CSymbolTable* scope,
                                        CScriptValue* result) {
  if (checkMode_ == 0 && RunsAsTree(position)) {
    if (StatementTree* tree = TreeAt(position, scope)) {
      return RunTree(*tree, position, scope, result);
    }
  }
  return ExecuteBodyAsRead(position, scope, result);
}

error_t CScriptInterpreter::ExecuteBodyAsRead(Position& position, CSymbolTable* scope,
                                              CScriptValue* result) {
  error_t error = IsKeywordAt(position, KW_BEGIN) ? ExecuteBlockAsRead(position, scope, result)
                                                  : ExecuteStatement(position, scope, result);
  return error == kNotHere ? ERR_STATEMENT : error;
}

error_t CScriptInterpreter::ExecuteSkippedBody(Position& position, CSymbolTable* scope,
                                               CScriptValue* result) {
  return ExecuteChecked(position, scope, result, kBody);
}

// What a run only checks: a body it skips, or the rest of a statement list after a RETURN ran
// (checked on every call that returns there). What checked clean at this position and scope,
// with the same result to return into, checks clean again while the key holds and nothing it
// read can have changed; then it is passed over, paying the steps it took, only with at least
// the stack room it had then, so that the nesting bound fails where it would.
error_t CScriptInterpreter::ExecuteChecked(Position& position, CSymbolTable* scope,
                                           CScriptValue* result, CheckedKind kind) {
  CheckedBody* table = kind == kBody ? checkedBodies_.get() : checkedRests_.get();
  CheckedBody& entry = table[SlotOf(position, scope)];
  const std::uintptr_t stack = StackPosition();
  const std::uint32_t resultType = result != nullptr ? result->Type() : ~0u;
  // Only a routine's declaration asks whether the check returned into its result; while
  // running, which result holder it is does not matter, only its type.
  const CScriptValue* holder = kind == kBody && checkMode_ != 0 ? result : nullptr;
  const bool mayRemember = MayRememberCheck(scope);
  if (mayRemember && IsCurrent(entry.key, position, scope) && entry.result == holder &&
      entry.resultType == resultType && entry.kind == kind && stack >= entry.stack &&
      stepsLeft_ >= entry.steps) {
    stepsLeft_ -= entry.steps;
    position = entry.end;
    return ERR_NONE;
  }
  const Position start = position;
  const std::uint64_t stepsBefore = stepsLeft_, unstableBefore = unstableReads_;
  error_t error = ERR_NONE;
  if (kind == kBody) {
    ++checkMode_;
    error = ExecuteBody(position, scope, result);
    --checkMode_;
  } else {
    error = RunStatements(position, scope, result, kind == kRestAfterReturn);
  }
  if (error == ERR_NONE && mayRemember && unstableReads_ == unstableBefore) {
    Stamp(entry.key, start, scope);
    entry.result = holder;
    entry.resultType = resultType;
    entry.kind = kind;
    entry.stack = stack;
    entry.steps = stepsBefore - stepsLeft_;
    entry.end = position;
  }
  return error;
}

error_t CScriptInterpreter::ExecuteStatement(Position& position, CSymbolTable* scope,
                                             CScriptValue* result) {
  if (OutOfRoom()) return ERR_MEMORY;
  return PerformStatement(position, scope, result);
}

// A statement whose step is paid.
error_t CScriptInterpreter::PerformStatement(Position& position, CSymbolTable* scope,
                                             CScriptValue* result) {
  int id = 0;
  if (!IdentifierAt(position, id)) return kNotHere;
  if (id > kLastReservedId) {
    if (error_t error = ERR_NONE; AssignSimple(position, scope, error)) return error;
    position += 2;
    if (error_t error = ExecuteAssignment(position, id, scope); error != ERR_NONE) return error;
    return ExpectTerminator(position);
  }
  if (id >= kFirstBuiltinId) {
    position += 2;
    CScriptValue dropped;
    if (error_t error = CallBuiltin(id, position, dropped, scope); error != ERR_NONE) return error;
    return ExpectTerminator(position);
  }
  switch (id) {
    case KW_FOR: position += 2; return ExecuteFor(position, scope, result);
    case KW_WHILE: position += 2; return ExecuteWhile(position, scope, result);
    case KW_IF: position += 2; return ExecuteIf(position, scope, result);
    case KW_RETURN: position += 2; return ExecuteReturn(position, scope, result);
    default: return kNotHere;
  }
}

error_t CScriptInterpreter::ExecuteAssignment(Position& position, int id, CSymbolTable* scope) {
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return ERR_UNDECLARED_NAME;
  CScriptValue& variable = *symbol->value;
  std::uint32_t type = variable.Type();
  if (type & (SV_PROCEDURE | SV_FUNCTION)) {
    bool function = (type & SV_FUNCTION) != 0;
    if (!IsCheckMode() && traceLevel_ > 1) TraceCallStart(id, function);
    if (!function) return CallProcedure(position, variable, scope, nullptr);
    CScriptValue dropped;
    error_t error = CallProcedure(position, variable, scope, &dropped);
    if (error == ERR_NONE && dropped.Type() == 0) return ERR_NO_VALUE_RETURNED;
    return error;
  }

  int indexCount = 0;
  std::uint32_t indexes[2] = {0, 0};
  if (Byte(position) == '[') {
    if (error_t error = ParseIndexes(position, variable, scope, indexCount, indexes);
        error != ERR_NONE) {
      return error;
    }
  }
  void* object = nullptr;
  int propertyId = 0;
  if (Byte(position) == '.') {
    if (error_t error = AssignProperty(position, variable, indexCount, indexes, object,
                                       propertyId);
        error != ERR_NONE) {
      return error;
    }
  }
  if (!IsAssignmentAt(position)) return ERR_EXPECTED_ASSIGNMENT;
  position += 2;
  if (indexCount == 0 && propertyId == 0) {
    error_t error = ERR_NONE;
    if (AppendInPlace(position, *symbol, scope, error)) return error;
  }
  ScratchValue scratch(*this);
  CScriptValue& value = *scratch;
  if (error_t error = EvaluateExpression(position, value, scope); error != ERR_NONE) return error;

  if (propertyId != 0) return IsCheckMode() ? ERR_NONE : StoreProperty(object, propertyId, value);
  const bool rowOnly = (type & SV_TWO_DIMENSIONS) && indexCount == 1;
  if (IsCheckMode()) {
    if (indexCount == 0) return ShapesMatch(variable, value) ? ERR_NONE : ERR_TYPE_MISMATCH;
    if (rowOnly) {
      ++unstableReads_;  // the first row's shape, which may change within a run
      const CScriptValue* row = variable.Row(0);
      bool fits = value.IsUnknown() || row == nullptr || row->SameShape(value);
      return fits ? ERR_NONE : ERR_TYPE_MISMATCH;
    }
    bool fits = value.IsUnknown() || value.Type() == ElementType(type);
    return fits ? ERR_NONE : ERR_TYPE_MISMATCH;
  }
  if (indexCount == 0) return StoreWhole(variable, value);
  int error = 0;
  if (indexCount == 1) {
    error = variable.SetElement(value, indexes[0]);
  } else {
    error = variable.SetRowElement(value, indexes[0], indexes[1]);
  }
  return static_cast<error_t>(error);
}

// Up to two indexes after an assignment's name; any error inside an index expression is 6.
error_t CScriptInterpreter::ParseIndexes(Position& position, const CScriptValue& variable,
                                         CSymbolTable* scope, int& indexCount,
                                         std::uint32_t (&indexes)[2]) {
  indexCount = 0;
  while (Byte(position) == '[' && indexCount < 2) {
    if (indexCount == 0 && !IsArray(variable.Type())) return ERR_INDEX_NON_ARRAY;
    if (indexCount == 1 && !(variable.Type() & SV_TWO_DIMENSIONS)) {
      return ERR_DUAL_INDEX_NON_MATRIX;
    }
    ++position;
    CScriptValue index;
    if (EvaluateExpression(position, index, scope) != ERR_NONE) return ERR_INVALID_INDEX_VALUE;
    if (index.Type() != SV_INTEGER && !index.IsUnknown()) return ERR_INDEX_TYPE;
    if (Byte(position) != ']') return ERR_EXPECTED_CLOSE_BRACKET;
    ++position;
    indexes[indexCount++] = IsCheckMode() ? 0 : static_cast<std::uint32_t>(index.GetInteger());
  }
  return ERR_NONE;
}

// The `.a.b.c` of an assignment target: every name but the last is read to reach the object
// whose property is set.
error_t CScriptInterpreter::AssignProperty(Position& position, const CScriptValue& variable,
                                           int indexCount, const std::uint32_t (&indexes)[2],
                                           void*& object, int& propertyId) {
  ++unstableReads_;
  std::uint32_t type = variable.Type();
  bool objects = type == SV_OID || ElementType(type) == SV_OID || variable.IsUnknown();
  if (!objects) return ERR_PROPERTY_OF_NON_OBJECT;
  if (!IsCheckMode()) {
    CScriptValue target;
    int error = ERR_INDEX_OUT_OF_RANGE;
    if (type == SV_OID) {
      error = target.Copy(variable);
    } else if (!(type & SV_TWO_DIMENSIONS) && indexCount == 1) {
      error = variable.GetElement(target, indexes[0]);
    } else if ((type & SV_TWO_DIMENSIONS) && indexCount == 2) {
      error = variable.GetElement(target, indexes[0], indexes[1]);
    }
    if (error != 0) return static_cast<error_t>(error);
    object = target.GetOid();
  }
  bool tdlMode = program_->GetModel() == nullptr;
  for (;;) {
    ++position;  // the "."
    int id = 0;
    if (!IdentifierAt(position, id)) return ERR_PROPERTY_NAME;
    position += 2;
    if (Byte(position) != '.') {
      propertyId = id;
      return ERR_NONE;
    }
    if (tdlMode) return ERR_PROPERTY_REFERENCE;
    if (IsCheckMode()) continue;
    CScriptValue next;
    error_t error = program_->GetModel()->AccessProperty(object, names_.GetName(id), next, false);
    if (error != ERR_NONE) return error;
    if (next.Type() != SV_OID) return ERR_PROPERTY_OF_NON_OBJECT;
    object = next.GetOid();
  }
}

error_t CScriptInterpreter::StoreProperty(void* object, int propertyId, const CScriptValue& value) {
  const char* name = names_.GetName(propertyId);
  if (IScriptModel* model = program_->GetModel()) {
    CScriptValue stored;
    if (stored.Copy(value) != 0) return ERR_MEMORY;
    error_t error = model->AccessProperty(object, name, stored, true);
    if (error != ERR_NONE) return error;
    return model->NotifyInstanceChanged(object, false);
  }
  IScriptMetaModel* metaModel = program_->GetMetaModel();
  if (metaModel == nullptr) {
    errorDetail_ = "The program has no meta-model to set the property in.";
    return ERR_EXCEPTION;
  }
  return metaModel->SetTypeProperty(object, name, value);
}

namespace {

// Whether the FOR variable cannot go on: a NaN REAL or a DATE that is not valid never
// compares, so the loop would not end.
bool Uncountable(const CScriptValue& value) {
  if (value.Type() == SV_REAL) return std::isnan(value.GetReal());
  if (value.Type() == SV_DATE) return value.GetDate().status != kDateValid;
  return false;
}

// Whether adding `step` to `variable` would leave the variable's range (INTEGER and CHAR
// wrap) or leave it unchanged (a zero step, or one too small for a REAL or a DATE); the loop
// then ends instead.
bool StepWouldStall(const CScriptValue& variable, const CScriptValue& step) {
  switch (variable.Type()) {
    case SV_INTEGER: {
      std::int64_t next = std::int64_t{variable.GetInteger()} + step.GetInteger();
      return step.GetInteger() == 0 || next > std::numeric_limits<std::int32_t>::max() ||
             next < std::numeric_limits<std::int32_t>::min();
    }
    case SV_CHAR: {
      int next = int{variable.GetChar()} + step.GetChar();
      return step.GetChar() == 0 || next > 127 || next < -128;
    }
    case SV_REAL: {
      double next = variable.GetReal() + step.GetReal();
      return next == variable.GetReal() || std::isnan(next);
    }
    case SV_DATE: {
      double date = variable.GetDate().date;
      return step.GetInteger() == 0 || date + step.GetInteger() == date;
    }
    default:
      return false;
  }
}

}  // namespace

error_t CScriptInterpreter::ExecuteFor(Position& position, CSymbolTable* scope,
                                       CScriptValue* result) {
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return ERR_FOR_VARIABLE_NAME;
  position += 2;
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return ERR_UNDECLARED_NAME;
  CScriptValue& variable = *symbol->value;
  std::uint32_t type = variable.Type();
  if (type != SV_INTEGER && type != SV_REAL && type != SV_CHAR && type != SV_DATE) {
    return ERR_FOR_VARIABLE_TYPE;
  }
  if (!IsAssignmentAt(position)) return ERR_EXPECTED_ASSIGNMENT;
  position += 2;
  CScriptValue start;
  if (error_t error = EvaluateExpression(position, start, scope); error != ERR_NONE) return error;
  if (IsCheckMode()) {
    if (!ShapesMatch(variable, start)) return ERR_TYPE_MISMATCH;
  } else if (int error = variable.Assign(start); error != 0) {
    return static_cast<error_t>(error);
  }
  if (!IsKeywordAt(position, KW_TO)) return ERR_EXPECTED_TO;
  position += 2;
  CScriptValue end;
  if (error_t error = EvaluateExpression(position, end, scope); error != ERR_NONE) return error;
  if (!ShapesMatch(variable, end)) return ERR_TYPE_MISMATCH;
  CScriptValue step;
  if (IsKeywordAt(position, KW_STEP)) {
    position += 2;
    if (error_t error = EvaluateExpression(position, step, scope); error != ERR_NONE) return error;
    bool fits = step.IsUnknown() ||
                (type == SV_DATE ? step.Type() == SV_INTEGER : variable.SameShape(step));
    if (!fits) return ERR_TYPE_MISMATCH;
  } else if (type == SV_REAL) {
    step.SetReal(1.0);
  } else if (type == SV_CHAR) {
    step.SetChar(1);
  } else {
    step.SetInteger(1);
  }
  if (!IsKeywordAt(position, KW_DO)) return ERR_EXPECTED_DO;
  position += 2;
  SkipLineMarkers(position);
  const Position body = position;
  if (IsCheckMode()) return ExecuteBody(position, scope, result);

  const bool down = step.IsNegative();
  auto over = [&] {
    if (Uncountable(variable) || Uncountable(end)) return true;
    return down ? end.Exceeds(variable) : variable.Exceeds(end);
  };
  if (over()) return ExecuteSkippedBody(position, scope, result);
  if (type == SV_INTEGER) return RunIntegerFor(position, body, variable, step, end, scope, result);
  const bool treeBody = RunsAsTree(body);
  StatementTree* tree = nullptr;
  for (;;) {
    position = body;
    if (error_t error = RunLoopBody(position, treeBody, tree, scope, result); error != ERR_NONE) {
      return error;
    }
    if (IsCheckMode()) return ERR_NONE;  // a RETURN ran
    if (StepWouldStall(variable, step)) return ERR_NONE;
    if (int error = variable.Add(step, false); error != 0) return static_cast<error_t>(error);
    if (over()) return ERR_NONE;
  }
}

// A round of an INTEGER FOR whose body is a block, as RunLoopBody runs it, and while the block
// ran nothing else the rounds after it (`over`: the loop has ended, with the rounds' error).
error_t CScriptInterpreter::StatementTree::RunRounds(CScriptInterpreter& interpreter,
                                                     StatementTree*& tree, Rounds& rounds,
                                                     Position& position, CSymbolTable* scope,
                                                     CScriptValue* result, bool& over) {
  CScriptInterpreter& in = interpreter;
  if (in.checkMode_ != 0 || tree->rounds != nullptr || !in.IsCurrent(tree->key, position, scope) ||
      tree->nodes.empty() || tree->nodes[0].kind != Node::kBlock) {
    return in.RunLoopBody(position, true, tree, scope, result);
  }
  const Run run(*tree);
  if (std::vector<Node::Statement>& list = tree->nodes[0].statements;
      !list.empty() && list.back().kind == Node::kNone) {
    list.back().loops = true;
  }
  tree->rounds = &rounds;
  const error_t error = in.RunTreeBlock(*tree, 0, position, scope, result);
  tree->rounds = nullptr;
  over = error == kRoundsOver;
  return over ? ERR_NONE : error;
}

// The rounds of an INTEGER FOR, the most common kind, with its bounds read once: the same
// steps, wrap stop and end test as the general loop, in plain integers.
error_t CScriptInterpreter::RunIntegerFor(Position& position, Position body,
                                          CScriptValue& variable, const CScriptValue& step,
                                          const CScriptValue& end, CSymbolTable* scope,
                                          CScriptValue* result) {
  const std::int64_t stepValue = step.GetInteger();
  const std::int64_t endValue = end.GetInteger();
  const SimpleAssignment* tight = nullptr;
  FlatExpression* tightFlat = nullptr;
  Position tightEnd = 0;
  const bool treeBody = RunsAsTree(body);
  StatementTree* tree = nullptr;
  // A block's tree runs the rounds after the first itself (see RunTreeBlock).
  const bool blockBody = treeBody && IsKeywordAt(body, KW_BEGIN);
  StatementTree::Rounds rounds;
  rounds.variable = &variable;
  rounds.step = stepValue;
  rounds.end = endValue;
  for (bool first = true;; first = false) {
    if (tight != nullptr) {
      CScriptValue& target = *tight->target->value;
      if (std::int32_t value = 0; stepsLeft_ != 0 && target.Type() == SV_INTEGER &&
                                  IntegerResult(tight->expression, value)) {
        --stepsLeft_;
        target.SetInteger(value);
        position = tight->end;
      } else {
        tight = nullptr;  // the rest of the rounds go the general way
      }
    }
    if (tight == nullptr) {
      position = body;
      error_t error = ERR_NONE;
      if (blockBody && !first && tree != nullptr) {
        bool over = false;
        error = StatementTree::RunRounds(*this, tree, rounds, position, scope, result, over);
        if (over) return rounds.error;
      } else {
        error = RunLoopBody(position, treeBody, tree, scope, result);
      }
      if (error != ERR_NONE) return error;
      if (IsCheckMode()) return ERR_NONE;  // a RETURN ran
      if (first) tight = TightBody(body, scope, tightFlat, tightEnd);
      if (first && tight == nullptr && !blockBody) {
        FlatExpression* flat = nullptr;
        Position after = 0;
        if (const SimpleAssignment* element = ElementBody(body, scope, flat, after)) {
          bool finished = false;
          const error_t error = RunElementRounds(position, variable, stepValue, endValue,
                                                 *element, flat, after, finished);
          if (finished) return error;
          // As after the typed rounds: this round and the rest go the general way.
          continue;
        }
      }
      if (tightFlat != nullptr) {
        bool finished = false;
        const error_t error =
            RunTypedRounds(position, variable, stepValue, endValue, *tight->target->value,
                           *tightFlat, tightEnd, finished);
        if (finished) return error;
        // The variable has moved on to a round that goes the general way, as the rest do.
        tight = nullptr;
        tightFlat = nullptr;
        continue;
      }
    }
    if (error_t error = ERR_NONE; !NextIntegerRound(variable, stepValue, endValue, error)) {
      return error;
    }
  }
}

// The rounds after the first of an INTEGER FOR whose body is a whole variable's typed
// assignment (see TightBody), each as the general round would run it: `finished` where the
// loop ends (with its error), else the variable is at the round that its typed steps did not
// take, which the general way then runs.
error_t CScriptInterpreter::RunTypedRounds(Position& position, CScriptValue& variable,
                                           std::int64_t stepValue, std::int64_t endValue,
                                           CScriptValue& target, const FlatExpression& flat,
                                           Position end, bool& finished) {
  finished = true;
  for (;;) {
    if (error_t error = ERR_NONE; !NextIntegerRound(variable, stepValue, endValue, error)) {
      return error;
    }
    // The round's statement step, then the typed steps as the general statement takes them;
    // that statement finds its stack room deeper down, by far less than the margin added here.
    if (stepsLeft_ <= flat.steps || target.Type() != flat.resultType || traceLevel_ > 1 ||
        StackPosition() < stackLimit_ + 2 * kFlatStackRoom || !EvaluateTyped(flat, target)) {
      finished = false;
      return ERR_NONE;
    }
    stepsLeft_ -= flat.steps + 1;
    position = end;
  }
}

// A body `v[i] := e;` or `v[i][j] := e;` that the first round decoded as a general assignment
// of no call, its right side a simple one or a typed flat one: as TightBody's, its rounds run no
// other tokens and keep the entry and the flat form current. `after`: past its ";".
const CScriptInterpreter::SimpleAssignment* CScriptInterpreter::ElementBody(
    Position body, CSymbolTable* scope, FlatExpression*& flat, Position& after) {
  flat = nullptr;
  const SimpleAssignment& entry = simpleAssignments_[SlotOf(body, scope)];
  if (!IsCurrent(entry.key, body, scope) || entry.target == nullptr || entry.callee != nullptr ||
      !entry.general || entry.indexCount == 0) {
    return nullptr;
  }
  Position at = entry.expression.end;
  if (entry.expression.operands == 0) {
    flat = TypedRightSide(entry, scope);
    if (flat == nullptr) return nullptr;
    at = flat->end;
  }
  if (ExpectTerminator(at) != ERR_NONE) return nullptr;
  after = at;
  return &entry;
}

// The right side of a general assignment as the first round typed it, of no call and current;
// else null.
CScriptInterpreter::FlatExpression* CScriptInterpreter::TypedRightSide(
    const SimpleAssignment& entry, CSymbolTable* scope) {
  FlatExpression& value = flatExpressions_[SlotOf(entry.value, scope)];
  if (!IsCurrent(value.key, entry.value, scope) || value.operands == 0 || value.calls ||
      value.typing != FlatExpression::kTyped) {
    return nullptr;
  }
  return &value;
}

// A body `v := e;` that the first round decoded as a simple assignment of no call. Such a
// round declares nothing and runs no other tokens, so the decoded entry stays current and no
// other statement takes its slot while rounds run it directly; and it ran at this stack depth,
// so the stack guard of later rounds holds too and only the step budget is left to count.
// Or, with `flat` set, a whole variable's right side of no call that the first round typed:
// its typed steps run no other tokens either; `end` is then where the statement ends.
const CScriptInterpreter::SimpleAssignment* CScriptInterpreter::TightBody(Position body,
                                                                          CSymbolTable* scope,
                                                                          FlatExpression*& flat,
                                                                          Position& end) {
  flat = nullptr;
  const SimpleAssignment& entry = simpleAssignments_[SlotOf(body, scope)];
  if (!IsCurrent(entry.key, body, scope)) return nullptr;
  if (entry.target == nullptr || entry.callee != nullptr) return nullptr;
  if (!entry.general) return &entry;
  if (entry.indexCount != 0) return nullptr;
  FlatExpression* value = TypedRightSide(entry, scope);
  if (value == nullptr) return nullptr;
  end = value->end;
  if (ExpectTerminator(end) != ERR_NONE) return nullptr;
  flat = value;
  return &entry;
}

error_t CScriptInterpreter::ExecuteWhile(Position& position, CSymbolTable* scope,
                                         CScriptValue* result) {
  const Position condition = position;
  bool holds = false;
  if (error_t error = EvaluateCondition(position, scope, holds); error != ERR_NONE) return error;
  if (!IsKeywordAt(position, KW_DO)) return ERR_EXPECTED_DO;
  position += 2;
  SkipLineMarkers(position);
  const Position body = position;
  if (IsCheckMode()) return ExecuteBody(position, scope, result);
  if (!holds) return ExecuteSkippedBody(position, scope, result);
  for (;;) {
    position = body;
    if (error_t error = ExecuteBody(position, scope, result); error != ERR_NONE) return error;
    // A RETURN in the body ends the loop, as it does a FOR.
    if (IsCheckMode()) return ERR_NONE;
    const Position after = position;
    position = condition;
    if (error_t error = EvaluateCondition(position, scope, holds); error != ERR_NONE) {
      return error;
    }
    if (!holds) {
      position = after;
      return ERR_NONE;
    }
  }
}

// A condition of IF or WHILE: whether its value is true.
error_t CScriptInterpreter::EvaluateCondition(Position& position, CSymbolTable* scope,
                                              bool& holds) {
  if (DecodedCondition(position, scope, holds)) return ERR_NONE;
  CScriptValue test;
  error_t error = EvaluateExpression(position, test, scope);
  holds = error == ERR_NONE && test.IsTrue();
  return error;
}

error_t CScriptInterpreter::ExecuteIf(Position& position, CSymbolTable* scope,
                                      CScriptValue* result) {
  bool holds = false;
  if (error_t error = EvaluateCondition(position, scope, holds); error != ERR_NONE) return error;
  if (!IsKeywordAt(position, KW_THEN)) return ERR_EXPECTED_THEN;
  position += 2;
  SkipLineMarkers(position);
  const bool taken = !IsCheckMode() && holds;
  error_t error = taken ? ExecuteBody(position, scope, result)
                        : ExecuteSkippedBody(position, scope, result);
  if (error != ERR_NONE || !IsKeywordAt(position, KW_ELSE)) return error;
  position += 2;
  SkipLineMarkers(position);
  return taken ? ExecuteSkippedBody(position, scope, result)
               : ExecuteBody(position, scope, result);
}

error_t CScriptInterpreter::ExecuteReturn(Position& position, CSymbolTable* scope,
                                          CScriptValue* result) {
  if (result != nullptr) {
    if (Byte(position) == ';') return ERR_FUNCTION_WITHOUT_RETURN;
    if (!IsCheckMode()) {
      if (error_t error = EvaluateExpression(position, *result, scope); error != ERR_NONE) {
        return error;
      }
    } else {
      CScriptValue value;
      if (error_t error = EvaluateExpression(position, value, scope); error != ERR_NONE) {
        return error;
      }
      if (result->Type() != 0 && !ShapesMatch(*result, value)) return ERR_TYPE_MISMATCH;
      result->SetReturned(true);
    }
  } else if (Byte(position) != ';') {
    return ERR_PROCEDURE_RETURN;
  }
  if (checkMode_ == 0) checkMode_ = 1;
  return ExpectTerminator(position);
}

}  // namespace zarn
