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
// name with no "[" or "." after it, a number, TRUE, FALSE or a character literal.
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
  if (Byte(position) == '\'') {
    if (entry.literals[index].SetChar(static_cast<char>(Byte(position + 1))) != 0) return false;
    position += 3;
    return true;
  }
  return ParseNumberLiteral(position, entry.literals[index]) == ERR_NONE;
}

}  // namespace zarn
