// Decoding of simple expressions: one or two operands, each a plain variable or a literal,
// with at most one binary operator, remembered by token position and scope so that loops and
// calls evaluate them without parsing them again (see SimpleExpression).
#include "script/InterpreterInternals.h"

namespace zarn {

void CScriptInterpreter::DecodeSimple(Position position, CSymbolTable* scope,
                                      SimpleExpression& entry) {
  entry.position = position;
  entry.scope = scope;
  entry.tokens = tokenGeneration_;
  entry.scopes = CSymbolTable::ChangeCount();
  entry.operands = 0;
  if (!DecodeSimpleOperand(position, scope, entry, 0)) return;
  const CExprItem* op = OperatorAt(position);
  if (op == nullptr) {
    entry.operands = 1;
    entry.end = position;
    return;
  }
  position += OperatorLength(*op);
  if (!DecodeSimpleOperand(position, scope, entry, 1)) return;
  // A third operand needs the precedence of the full evaluation.
  if (OperatorAt(position) != nullptr) return;
  entry.op = op;
  entry.operands = 2;
  entry.end = position;
}

// The operands the full evaluation reads without side effects and without nesting: a declared
// name with no "[" or "." after it, a number, TRUE, FALSE, a character or a string literal.
bool CScriptInterpreter::DecodeSimpleOperand(Position& position, CSymbolTable* scope,
                                             SimpleExpression& entry, int index) {
  entry.symbols[index] = nullptr;
  int id = 0;
  if (IdentifierAt(position, id)) {
    if (id == KW_TRUE || id == KW_FALSE) {
      position += 2;
      return entry.literals[index].SetBool(id == KW_TRUE) == 0;
    }
    if (id <= kLastReservedId) return false;
    const std::uint8_t after = Byte(position + 2);
    if (after == '[' || after == '.') return false;
    CSymbol* symbol = LookupSymbol(id, scope);
    if (symbol == nullptr) return false;
    entry.symbols[index] = symbol;
    position += 2;
    return true;
  }
  if (Byte(position) == '"') {
    const char* text = reinterpret_cast<const char*>(program_->Tokens()) + position + 1;
    std::uint32_t consumed = entry.literals[index].SetString(text, '"', '\\');
    if (entry.literals[index].Type() == 0) return false;
    position += consumed + 2;
    return true;
  }
  if (Byte(position) == '\'') {
    if (entry.literals[index].SetChar(static_cast<char>(Byte(position + 1))) != 0) return false;
    position += 3;
    return true;
  }
  return ParseNumberLiteral(position, entry.literals[index]) == ERR_NONE;
}

void CScriptInterpreter::DecodeAssignment(Position position, CSymbolTable* scope,
                                          SimpleAssignment& entry) {
  entry.position = position;
  entry.scope = scope;
  entry.tokens = tokenGeneration_;
  entry.scopes = CSymbolTable::ChangeCount();
  entry.target = nullptr;
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return;
  CSymbol* target = LookupSymbol(id, scope);
  if (target == nullptr || !IsAssignmentAt(position + 2)) return;
  DecodeSimple(position + 4, scope, entry.expression);
  if (entry.expression.operands == 0) return;
  Position end = entry.expression.end;
  if (ExpectTerminator(end) != ERR_NONE) return;
  entry.end = end;
  entry.target = target;
}

// `v := v + w` where v is an open array and w a literal or another plain variable: w is
// appended to v where it stands. The full evaluation copies v first, which makes building a
// text piece by piece quadratic; the result, and the error that leaves v as it was, are the
// same. `position` is just after ":=".
bool CScriptInterpreter::AppendInPlace(Position& position, CSymbol& target, CSymbolTable* scope,
                                       error_t& error) {
  CScriptValue& variable = *target.value;
  const std::uint32_t type = variable.Type();
  const bool openArray = (type & SV_OPEN) && (type & SV_ARRAY_MASK) &&
                         !(type & (SV_TWO_DIMENSIONS | SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN));
  if (!openArray || IsCheckMode()) return false;
  const SimpleExpression& entry = SimpleAt(position, scope);
  if (entry.operands != 2 || entry.symbols[0] != &target || entry.symbols[1] == &target ||
      entry.op->kind != CExprItem::kCharacterOperator || entry.op->characters[0] != '+' ||
      entry.op->characters[1] != 0) {
    return false;
  }
  const CScriptValue& right = entry.symbols[1] ? *entry.symbols[1]->value : entry.literals[1];
  if (right.Type() == 0) return false;
  error = static_cast<error_t>(variable.Add(right, false));
  position = entry.end;
  return true;
}

}  // namespace zarn
