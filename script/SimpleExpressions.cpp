// Decoding of simple expressions: one or two operands, each a plain variable or a literal,
// with at most one binary operator, remembered by token position and scope so that loops and
// calls evaluate them without parsing them again (see SimpleExpression); and of what is built
// from them: assignments, argument lists, and bodies that only return one.
#include "script/InterpreterInternals.h"

namespace zarn {

namespace {

IntegerOperator IntegerOperatorOf(const CExprItem& op) {
  if (op.kind != CExprItem::kCharacterOperator) return IntegerOperator::kNone;
  const char first = op.characters[0], second = op.characters[1];
  switch (first) {
    case '+': return IntegerOperator::kAdd;
    case '-': return IntegerOperator::kSubtract;
    case '*': return IntegerOperator::kMultiply;
    case '%': return IntegerOperator::kModulus;
    case '=': return IntegerOperator::kEqual;
    case '<':
      if (second == 0) return IntegerOperator::kLess;
      if (second == '=') return IntegerOperator::kLessOrEqual;
      return second == '>' ? IntegerOperator::kNotEqual : IntegerOperator::kNone;
    case '>':
      if (second == 0) return IntegerOperator::kGreater;
      return second == '=' ? IntegerOperator::kGreaterOrEqual : IntegerOperator::kNone;
    default:
      return IntegerOperator::kNone;
  }
}

}  // namespace

void CScriptInterpreter::Decode(Position position, CSymbolTable* scope,
                                SimpleExpression& entry) {
  Stamp(entry.key, position, scope);
  entry.operands = 0;
  if (!DecodeSimpleOperand(position, scope, entry.symbols[0], entry.literals[0])) return;
  const CExprItem* op = OperatorAt(position);
  if (op == nullptr) {
    entry.operands = 1;
    entry.end = position;
    entry.endsStatement = Byte(position) == ';';
    return;
  }
  position += OperatorLength(*op);
  if (!DecodeSimpleOperand(position, scope, entry.symbols[1], entry.literals[1])) return;
  // A third operand needs the precedence of the full evaluation.
  if (OperatorAt(position) != nullptr) return;
  entry.op = op;
  entry.integerOperator = IntegerOperatorOf(*op);
  entry.operands = 2;
  entry.end = position;
  entry.endsStatement = Byte(position) == ';';
}

// The operands the full evaluation reads without side effects and without nesting: a declared
// name with no "[" or "." after it, a number, TRUE, FALSE, a character or a string literal.
bool CScriptInterpreter::DecodeSimpleOperand(Position& position, CSymbolTable* scope,
                                             CSymbol*& symbol, CScriptValue& literal) {
  symbol = nullptr;
  int id = 0;
  if (IdentifierAt(position, id)) {
    if (id == KW_TRUE || id == KW_FALSE) {
      position += 2;
      return literal.SetBool(id == KW_TRUE) == 0;
    }
    if (id <= kLastReservedId) return false;
    const std::uint8_t after = Byte(position + 2);
    if (after == '[' || after == '.') return false;
    symbol = LookupSymbol(id, scope);
    if (symbol == nullptr) return false;
    position += 2;
    return true;
  }
  if (Byte(position) == '"') {
    const char* text = reinterpret_cast<const char*>(program_->Tokens()) + position + 1;
    std::uint32_t consumed = literal.SetString(text, '"', '\\');
    if (literal.Type() == 0) return false;
    position += consumed + 2;
    return true;
  }
  if (Byte(position) == '\'') {
    if (literal.SetChar(static_cast<char>(Byte(position + 1))) != 0) return false;
    position += 3;
    return true;
  }
  return ParseNumberLiteral(position, literal) == ERR_NONE;
}

// Operands and operators placed as PlaceOperator places them: every operator after the
// stacked ones that bind at least as tightly.
void CScriptInterpreter::Decode(Position position, CSymbolTable* scope, FlatExpression& entry) {
  Stamp(entry.key, position, scope);
  entry.operands = 0;
  int operands = 0, operators = 0, placed = 0, stacked = 0;
  bool elements = false;
  std::int8_t stack[FlatExpression::kMaxOperands - 1];
  for (;;) {
    if (operands == FlatExpression::kMaxOperands) return;
    entry.indexCount[operands] = 0;
    if (int id = 0; IdentifierAt(position, id) && id > kLastReservedId &&
                    Byte(position + 2) == '[') {
      if (!DecodeElement(position, scope, entry, operands)) return;
      elements = true;
    } else if (!DecodeSimpleOperand(position, scope, entry.symbols[operands],
                                    entry.literals[operands])) {
      return;
    }
    entry.operandEnd[operands] = position;
    entry.postfix[placed++] = static_cast<std::int8_t>(operands++);
    const CExprItem* op = OperatorAt(position);
    if (op == nullptr) break;
    if (operators == FlatExpression::kMaxOperands - 1) return;
    position += OperatorLength(*op);
    while (stacked > 0 && entry.ops[-1 - stack[stacked - 1]]->precedence >= op->precedence) {
      entry.postfix[placed++] = stack[--stacked];
    }
    entry.ops[operators] = op;
    entry.integerOps[operators] = IntegerOperatorOf(*op);
    stack[stacked++] = static_cast<std::int8_t>(-1 - operators++);
  }
  while (stacked > 0) entry.postfix[placed++] = stack[--stacked];
  if (operands < 3 && !elements) return;  // the simple expression's shapes
  entry.operands = operands;
  entry.elements = elements;
  entry.end = position;
}

// `v[i]` or `v[i][j]`, each index a plain variable or an INTEGER literal, with no index,
// property or call after it.
bool CScriptInterpreter::DecodeElement(Position& position, CSymbolTable* scope,
                                       FlatExpression& entry, int operand) {
  int id = 0;
  IdentifierAt(position, id);
  entry.symbols[operand] = LookupSymbol(id, scope);
  if (entry.symbols[operand] == nullptr) return false;
  position += 2;
  int count = 0;
  while (Byte(position) == '[') {
    if (count == 2) return false;
    ++position;
    CSymbol*& symbol = entry.indexSymbols[operand][count];
    CScriptValue literal;
    if (!DecodeSimpleOperand(position, scope, symbol, literal) || Byte(position) != ']') {
      return false;
    }
    if (symbol == nullptr) {
      if (literal.Type() != SV_INTEGER) return false;
      entry.indexLiterals[operand][count] = literal.GetInteger();
    }
    ++position;
    ++count;
  }
  if (Byte(position) == '.' || Byte(position) == '(') return false;
  entry.indexCount[operand] = static_cast<std::uint8_t>(count);
  return true;
}

// The stack room that the full evaluation's frames down to its operands take at most: with
// less left, it goes the full way and fails where it fails.
constexpr std::uintptr_t kFlatStackRoom = 64 * 1024;

bool CScriptInterpreter::EvaluateFlat(Position& position, CScriptValue& result,
                                      CSymbolTable* scope, error_t& error) {
  const FlatExpression& entry = DecodedAt(flatExpressions_.get(), position, scope);
  const int operands = entry.operands;
  if (operands == 0) return false;
  std::uint32_t indexes[FlatExpression::kMaxOperands][2];
  for (int i = 0; i < operands; ++i) {
    const CScriptValue& operand = entry.symbols[i] ? *entry.symbols[i]->value : entry.literals[i];
    const int count = entry.indexCount[i];
    if (count == 0) {
      if (!IsPlainScalar(operand.Type())) return false;
      continue;
    }
    // An array of that many indexes, each index an INTEGER now; else the full reading says why.
    const std::uint32_t type = operand.Type();
    const bool twoDimensions = (type & SV_TWO_DIMENSIONS) != 0;
    if (!(type & SV_ARRAY_MASK) || (type & (SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN)) ||
        twoDimensions != (count == 2)) {
      return false;
    }
    for (int k = 0; k < count; ++k) {
      const CSymbol* symbol = entry.indexSymbols[i][k];
      if (symbol != nullptr && symbol->value->Type() != SV_INTEGER) return false;
      indexes[i][k] = static_cast<std::uint32_t>(symbol != nullptr ? symbol->value->GetInteger()
                                                                   : entry.indexLiterals[i][k]);
    }
  }
  if (stepsLeft_ < static_cast<std::uint64_t>(operands) ||
      StackPosition() < stackLimit_ + kFlatStackRoom) {
    return false;
  }
  // The elements are read as the operands are, before any operator applies.
  error = ERR_NONE;
  if (!entry.elements) stepsLeft_ -= static_cast<std::uint64_t>(operands);
  for (int i = 0; entry.elements && i < operands; ++i) {
    --stepsLeft_;
    if (entry.indexCount[i] == 0) continue;
    const CScriptValue& variable = *entry.symbols[i]->value;
    CScriptValue& element = elementValues_[i];
    const int got = entry.indexCount[i] == 2
                        ? variable.GetElement(element, indexes[i][0], indexes[i][1])
                        : variable.GetElement(element, indexes[i][0]);
    error = static_cast<error_t>(got);
    if (error == ERR_NONE && element.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
    if (error != ERR_NONE) {
      position = entry.operandEnd[i];
      return true;
    }
  }
  // Each stacked value is an operand where it stands or, once an operator has applied to it,
  // the scratch value of its stack depth.
  const CScriptValue* stack[FlatExpression::kMaxOperands];
  int depth = 0;
  error = ERR_NONE;
  for (int i = 0; i < 2 * operands - 1; ++i) {
    const int item = entry.postfix[i];
    if (item >= 0) {
      stack[depth++] = entry.indexCount[item] != 0 ? &elementValues_[item]
                       : entry.symbols[item]       ? entry.symbols[item]->value
                                                   : &entry.literals[item];
      continue;
    }
    const CScriptValue& right = *stack[--depth];
    CScriptValue& left = flatValues_[depth - 1];
    const CScriptValue& leftOperand = *stack[depth - 1];
    const IntegerOperator integerOp = entry.integerOps[-1 - item];
    const bool applied =
        (leftOperand.Type() == SV_INTEGER && right.Type() == SV_INTEGER &&
         ApplyIntegerOperator(integerOp, leftOperand.GetInteger(), right.GetInteger(), left)) ||
        (leftOperand.Type() == SV_REAL && right.Type() == SV_REAL &&
         ApplyRealOperator(integerOp, leftOperand.GetReal(), right.GetReal(), left));
    if (!applied) {
      if (&leftOperand != &left) error = CopyScalar(leftOperand, left);
      if (error == ERR_NONE) {
        error = static_cast<error_t>(entry.ops[-1 - item]->operation(left, right, false));
      }
      if (error != ERR_NONE) break;
    }
    stack[depth - 1] = &left;
  }
  if (error == ERR_NONE) {
    // The last value is scratch: an operator's result or, alone, an element.
    CScriptValue& last = operands == 1 ? elementValues_[0] : flatValues_[0];
    if (last.Type() == 0) {
      error = ERR_ASSIGN_TO_INVALID;
    } else {
      result = std::move(last);
    }
  }
  for (int i = 0; entry.elements && i < operands; ++i) {
    if (elementValues_[i].Type() & SV_DATE) elementValues_[i].Release();
  }
  position = entry.end;
  return true;
}

void CScriptInterpreter::Decode(Position position, CSymbolTable* scope,
                                SimpleAssignment& entry) {
  Stamp(entry.key, position, scope);
  entry.target = nullptr;
  entry.callee = nullptr;
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return;
  CSymbol* target = LookupSymbol(id, scope);
  if (target == nullptr || !IsAssignmentAt(position + 2)) return;
  SimpleExpression& expression = entry.expression;
  Decode(position + 4, scope, expression);
  if (expression.operands == 0) return;
  Position end = expression.end;
  CSymbol* callee = expression.operands == 1 ? expression.symbols[0] : nullptr;
  if (callee != nullptr && (callee->value->Type() & SV_FUNCTION) && Byte(end) == '(') {
    const SimpleCall& call = DecodedAt(simpleCalls_.get(), end, scope);
    if (call.arguments < 0) return;
    entry.callee = callee;
    entry.call = end;
    end = call.end;
  }
  if (ExpectTerminator(end) != ERR_NONE) {
    entry.callee = nullptr;
    return;
  }
  entry.end = end;
  entry.target = target;
}

// From the "(": every argument a simple expression that ends at a "," or at the ")".
void CScriptInterpreter::Decode(Position position, CSymbolTable* scope, SimpleCall& entry) {
  Stamp(entry.key, position, scope);
  entry.arguments = -1;
  ++position;
  int count = 0;
  while (Byte(position) != ')') {
    if (count > 0 && Byte(position++) != ',') return;
    if (count == SimpleCall::kMaxArguments) return;
    SimpleExpression& argument = entry.argument[count++];
    Decode(position, scope, argument);
    if (argument.operands == 0) return;
    position = argument.end;
  }
  entry.arguments = count;
  entry.end = position + 1;
}

// `v := f(...);` with the arguments decoded: the call starts at its "(" and its result is
// stored as the full statement stores it, errors and their positions included.
bool CScriptInterpreter::AssignCall(Position& position, const SimpleAssignment& entry,
                                    CSymbolTable* scope, error_t& error) {
  if (traceLevel_ > 1) return false;  // the full statement writes the trace
  CScriptValue& variable = *entry.target->value;
  if (variable.Type() & (SV_PROCEDURE | SV_FUNCTION)) return false;
  // The call may decode other statements into this entry's slot.
  const Position end = entry.end;
  Position at = entry.call;
  ScratchValue scratch(*this);
  CScriptValue& value = *scratch;
  value.Release();
  error = CallProcedure(at, *entry.callee->value, scope, &value);
  if (error == ERR_NONE && value.Type() == 0) error = ERR_NO_VALUE_RETURNED;
  if (error == ERR_NONE) error = StoreWhole(variable, value);
  position = error == ERR_NONE ? end : at;
  return true;
}

// `v := v + w;` where v is an open array and w a literal or another plain variable, the whole
// right-hand side: w is appended to v where it stands. The full evaluation copies v first,
// which makes building a text piece by piece quadratic; the result, and the error that leaves
// v as it was, are the same. A routine's name decodes as an operand too, and a "(" or anything
// else may follow the operand: those are left to the full evaluation. `position` is just
// after ":=".
bool CScriptInterpreter::AppendInPlace(Position& position, CSymbol& target, CSymbolTable* scope,
                                       error_t& error) {
  CScriptValue& variable = *target.value;
  const std::uint32_t type = variable.Type();
  const bool openArray = (type & SV_OPEN) && (type & SV_ARRAY_MASK) &&
                         !(type & (SV_TWO_DIMENSIONS | SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN));
  if (!openArray || IsCheckMode()) return false;
  const SimpleExpression& entry = DecodedAt(simpleExpressions_.get(), position, scope);
  if (entry.operands != 2 || entry.symbols[0] != &target || entry.symbols[1] == &target ||
      entry.op->kind != CExprItem::kCharacterOperator || entry.op->characters[0] != '+' ||
      entry.op->characters[1] != 0) {
    return false;
  }
  const CScriptValue& right = SimpleOperand(entry, 1);
  if (!entry.endsStatement || right.Type() == 0 || (right.Type() & (SV_PROCEDURE | SV_FUNCTION)))
    return false;
  error = static_cast<error_t>(variable.Add(right, false));
  position = entry.end;
  return true;
}

}  // namespace zarn
