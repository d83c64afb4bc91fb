// Expressions and operands: literals, variables and elements, calls, `.property` reads,
// parentheses and unary operators, ordered by precedence into a postfix list (shunting-yard)
// that the operators of CScriptValue then evaluate. Every operand is evaluated, left to right,
// before any operator is applied.
#include <bit>
#include <cstring>

#include "script/InterpreterInternals.h"

namespace zarn {

namespace {

// Evaluates an expression straight from the token bytes, moving position past what it consumes and
// leaving the value in result. EvaluateExpression handles one or two operands without building a
// full postfix list; from three on, NextOperand and PlaceOperator fill a frame and EvaluatePostfix
// runs it. Operands come from EvaluateOperand, which recurses for parentheses and unary operators,
// while names go on to variables, calls, elements and properties. In check mode variables,
// elements and properties yield typed placeholders instead of their contents. The parsers that
// return kNotHere leave position unmoved, so the next kind can be tried.
bool IsArray(std::uint32_t type) { return (type & SV_ARRAY_MASK) != 0; }

}  // namespace

error_t CScriptInterpreter::EvaluateExpression(Position& position, CScriptValue& result,
                                               CSymbolTable* scope) {
  error_t error = ERR_NONE;
  // A true return means EvaluateSimple dealt with the whole expression, and error holds its
  // outcome.
  if (EvaluateSimple(position, result, scope, error)) return error;
  // The first operand goes straight into the result: most expressions are one operand, and
  // most of the others two.
  error = EvaluateOperand(position, result, scope);
  if (error != ERR_NONE) return error;
  if (result.Type() == 0) return ERR_ASSIGN_TO_INVALID;  // a handler left it without a type
  const CExprItem* op = OperatorAt(position);
  if (op == nullptr) return ERR_NONE;
  position += OperatorLength(*op);
  // `a op v` with v a plain variable: v is last, so nothing can change it before the operator
  // applies, and it is read where it stands instead of copied.
  if (const CScriptValue* variable = LastPlainVariableAt(position, scope)) {
    // An identifier takes two bytes in the token stream.
    position += 2;
    return static_cast<error_t>(op->operation(result, *variable, false));
  }

  if (frameDepth_ == frames_.size()) frames_.push_back(std::make_unique<ExpressionFrame>());
  // frames_ holds pointers, so a nested expression that grows the vector does not move the frame
  // referenced here.
  ExpressionFrame& frame = *frames_[frameDepth_];
  DepthScope frameScope(frameDepth_);
  // A frame is reused by later expressions at the same depth, so it has to start empty.
  frame.operandsUsed = 0;
  frame.operators.clear();
  frame.postfix.clear();
  CExprItem* right = nullptr;
  error = NextOperand(position, frame, scope, right);
  const CExprItem* next = error == ERR_NONE ? OperatorAt(position) : nullptr;
  if (error == ERR_NONE && next == nullptr) {
    // With two operands the first is still in result and serves as the left side, so no postfix
    // list has to be run.
    error = static_cast<error_t>(op->operation(result, *right->operand, IsCheckMode()));
  } else if (error == ERR_NONE) {
    // Three operands or more: the whole postfix list, with the first operand in front.
    CExprItem* first = nullptr;
    frame.NewOperand(first) = std::move(result);
    // The second operand is already in the list, so the first goes in front of it. For a + b * c
    // the list starts as a b with + stacked; * binds tighter and leaves + there, and the end is a
    // b c * +.
    frame.postfix.insert(frame.postfix.begin(), first);
    frame.operators.push_back(op);
    while (error == ERR_NONE && next != nullptr) {
      PlaceOperator(position, next, frame);
      error = NextOperand(position, frame, scope, right);
      if (error == ERR_NONE) next = OperatorAt(position);
    }
    if (error == ERR_NONE) {
      // The operators still stacked bind tighter towards the top, so popping from the back gives
      // the order in which they apply.
      while (!frame.operators.empty()) {
        frame.postfix.push_back(const_cast<CExprItem*>(frame.operators.back()));
        frame.operators.pop_back();
      }
      error = EvaluatePostfix(frame, result);
    }
  }
  // Errors after the frame was taken also arrive here, so the operands of a failed expression are
  // released too.
  FreeExprList(frame);
  return error;
}

// An operand after an operator, into a pooled item appended to the postfix list.
error_t CScriptInterpreter::NextOperand(Position& position, ExpressionFrame& frame,
                                        CSymbolTable* scope, CExprItem*& item) {
  CScriptValue& operand = frame.NewOperand(item);
  if (error_t error = EvaluateOperand(position, operand, scope); error != ERR_NONE) return error;
  if (operand.Type() == 0) return ERR_ASSIGN_TO_INVALID;
  // The item joins the list only once it has a value with a type, so EvaluatePostfix does not meet
  // a half-evaluated operand.
  frame.postfix.push_back(item);
  return ERR_NONE;
}

// Moves past the operator and stacks it after every stacked operator that binds at least as
// tightly, so all operators are left-associative.
void CScriptInterpreter::PlaceOperator(Position& position, const CExprItem* op,
                                       ExpressionFrame& frame) {
  position += OperatorLength(*op);
  // In a - b - c the second minus finds the first with equal precedence 15 and moves it out,
  // giving a b - c -, that is (a - b) - c. With > instead of >= it would become a - (b - c).
  while (!frame.operators.empty() && frame.operators.back()->precedence >= op->precedence) {
    frame.postfix.push_back(const_cast<CExprItem*>(frame.operators.back()));
    frame.operators.pop_back();
  }
  frame.operators.push_back(op);
}

// Runs the postfix list on a stack of pointers to the pooled operands. For 2 3 4 * + the product
// 12 replaces 3 in place, then the sum 14 replaces 2, and that operand is the result.
error_t CScriptInterpreter::EvaluatePostfix(ExpressionFrame& frame, CScriptValue& result) {
  if (frame.postfix.empty()) return ERR_EMPTY_EXPRESSION;
  frame.values.clear();
  for (CExprItem* item : frame.postfix) {
    if (item->kind == CExprItem::kOperand) {
      frame.values.push_back(item->operand.get());
      continue;
    }
    if (frame.values.size() < 2) return ERR_INVALID_EXPRESSION;
    CScriptValue* right = frame.values.back();
    frame.values.pop_back();
    // The left operand stays on the stack, since the operator writes its result there.
    CScriptValue* left = frame.values.back();
    int error = item->operation(*left, *right, IsCheckMode());
    if (error != 0) return static_cast<error_t>(error);
  }
  // The stack cannot be empty here: the list has at least one item, and an operator needs two
  // values and removes one.
  CScriptValue* top = frame.values.back();
  if (top->Type() == 0) return ERR_ASSIGN_TO_INVALID;
  // The operand is scratch: its payload moves into the result instead of being copied.
  result = std::move(*top);
  return ERR_NONE;
}

void CScriptInterpreter::FreeExprList(ExpressionFrame& frame) {
  // Operand values go back to the pool; large payloads are let go at once.
  for (std::size_t i = 0; i < frame.operandsUsed; ++i) {
    CScriptValue& value = *frame.operandPool[i]->operand;
    if (value.Type() & (SV_ARRAY_MASK | SV_DATE)) value.Release();
  }
  frame.operandsUsed = 0;
  frame.postfix.clear();
  frame.operators.clear();
  frame.values.clear();
}

error_t CScriptInterpreter::EvaluateOperand(Position& position, CScriptValue& value,
                                            CSymbolTable* scope) {
  // Parentheses, unary operators and indexes recurse through this method, so the check is made at
  // each level of nesting.
  if (OutOfRoom()) return ERR_MEMORY;
  int id = 0;
  const bool identifier = IdentifierAt(position, id);
  // User names first, the most frequent operand; the kinds below never start with one.
  if (identifier && id > kLastReservedId) {
    if (const CScriptValue* variable = PlainVariableAt(position, id, scope)) {
      position += 2;
      return CopyScalar(*variable, value);
    }
    return EvaluateName(position, value, scope);
  }
  // Anything but kNotHere is final, whether the literal was read or its value could not be set.
  error_t error = ParseNumberLiteral(position, value);
  if (error != kNotHere) return error;
  if (identifier && (id == KW_TRUE || id == KW_FALSE)) {
    position += 2;
    return value.SetBool(id == KW_TRUE) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  std::uint8_t first = Byte(position);
  if (first == '(') {
    ++position;
    error = EvaluateExpression(position, value, scope);
    if (error != ERR_NONE) return error;
    // The inner expression stops at the first token that is no operator, so the closing
    // parenthesis has to be checked here.
    if (Byte(position) != ')') return ERR_EXPECTED_CLOSE_PAREN;
    ++position;
    return ERR_NONE;
  }
  if (first == '\'') {
    char c = static_cast<char>(Byte(position + 1));
    // Skips the opening quote, the character and the closing quote.
    position += 3;
    return value.SetChar(c) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  if (first == '"') {
    const char* text = reinterpret_cast<const char*>(program_->Tokens()) + position + 1;
    std::uint32_t consumed = value.SetString(text, '"', '\\');
    if (value.Type() == 0) return ERR_MEMORY;
    // The consumed count leaves out the two quotes, so "ab" with a count of 2 moves position by 4.
    position += consumed + 2;
    return ERR_NONE;
  }
  error = ParseUnary(position, value, scope);
  if (error != kNotHere) return error;
  // Builtin calls arrive here, as their ids are reserved ones. A token that is no identifier ends
  // as ERR_INVALID_EXPRESSION.
  return EvaluateName(position, value, scope);
}

// A name and the property reads after it.
error_t CScriptInterpreter::EvaluateName(Position& position, CScriptValue& value,
                                         CSymbolTable* scope) {
  error_t error = EvaluateIdentifier(position, value, scope);
  if (error != ERR_NONE) return error;
  // GetProperty replaces value with the property, so in a.b.c the second read takes the result of
  // a.b as its object.
  while (Byte(position) == '.') {
    if (program_->GetModel() == nullptr) return ERR_PROPERTY_REFERENCE;
    error = GetProperty(position, value);
    if (error != ERR_NONE) return error;
  }
  return ERR_NONE;
}

// A number is the escape byte, a type byte and the value with its lowest byte first: 6 bytes for
// an integer, 10 for a real.
error_t CScriptInterpreter::ParseNumberLiteral(Position& position, CScriptValue& value) {
  if (Byte(position) != kTokenEscape) return kNotHere;
  const std::uint8_t* bytes = program_->Tokens() + position + 2;
  if (Byte(position + 1) == kTokenInteger) {
    std::uint32_t bits = 0;
    // Starts from the highest byte, so neither the host's byte order nor alignment matters. The
    // bytes 0x2C 0x01 0 0 give 300.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes[i];
    position += 6;
    return value.SetInteger(static_cast<std::int32_t>(bits)) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  if (Byte(position + 1) == kTokenReal) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    position += 10;
    return value.SetReal(std::bit_cast<double>(bits)) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  return kNotHere;
}

error_t CScriptInterpreter::ParseUnary(Position& position, CScriptValue& value,
                                       CSymbolTable* scope) {
  int (CScriptValue::*operation)() = nullptr;
  int id = 0;
  if (Byte(position) == '-') {
    operation = &CScriptValue::Negate;
    position += 1;
  } else if (Byte(position) == '~') {
    operation = &CScriptValue::BitNot;
    position += 1;
  } else if (IdentifierAt(position, id) && id == KW_NOT) {
    operation = &CScriptValue::Not;
    position += 2;
  } else {
    return kNotHere;
  }
  // Takes a single operand, not an expression, so a unary operator binds tighter than any binary
  // one: -a + b is (-a) + b. The recursion also allows several in a row, applied from the
  // innermost outwards.
  error_t error = EvaluateOperand(position, value, scope);
  if (error != ERR_NONE) return error;
  return static_cast<error_t>((value.*operation)());
}

error_t CScriptInterpreter::EvaluateIdentifier(Position& position, CScriptValue& value,
                                               CSymbolTable* scope) {
  int id = 0;
  if (!IdentifierAt(position, id)) return ERR_INVALID_EXPRESSION;
  position += 2;
  if (id <= kLastReservedId) {
    // Reserved words below the builtins have no value, and the first builtin id cannot be used in
    // an expression; the ids after it are called.
    if (id < kFirstBuiltinId) return ERR_UNDECLARED_NAME;
    if (id == kFirstBuiltinId) return ERR_PROCEDURE_IN_EXPRESSION;
    value.Release();  // a handler that sets nothing leaves no type
    return CallBuiltin(id, position, value, scope);
  }
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return ERR_UNDECLARED_NAME;
  const CScriptValue& variable = *symbol->value;
  std::uint32_t type = variable.Type();
  if (type & SV_PROCEDURE) return ERR_PROCEDURE_IN_EXPRESSION;
  if (type & SV_FUNCTION) {
    // Cleared before the call so that a type of 0 afterwards shows that the function returned
    // nothing.
    value.Release();
    if (!IsCheckMode() && traceLevel_ > 1) TraceCallStart(id, true);
    error_t error = CallProcedure(position, variable, scope, &value);
    if (error == ERR_NONE && value.Type() == 0) return ERR_NO_VALUE_RETURNED;
    return error;
  }
  if (Byte(position) == '[') {
    if (!IsArray(type)) return ERR_INDEX_NON_ARRAY;
    return ReadElement(position, variable, value, scope);
  }
  if (IsCheckMode()) {
    const CScriptValue* row = (type & SV_TWO_DIMENSIONS) ? variable.Row(0) : nullptr;
    // The row length is taken from row 0 only if that row exists and is not open; otherwise 0 is
    // passed on.
    std::uint32_t rowLength = row != nullptr && !(row->Type() & SV_OPEN) ? row->Count() : 0;
    return value.SetType(type, variable.Count(), rowLength) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  return static_cast<error_t>(value.Copy(variable));
}

// An element (or row) read after a "[": one or two indexes.
error_t CScriptInterpreter::ReadElement(Position& position, const CScriptValue& variable,
                                        CScriptValue& value, CSymbolTable* scope) {
  std::uint32_t indexes[2] = {0, 0};
  int count = 0;
  // Stops after two indexes; a third "[" is left unread for the caller.
  while (Byte(position) == '[' && count < 2) {
    if (count == 1 && !(variable.Type() & SV_TWO_DIMENSIONS)) return ERR_DUAL_INDEX_NON_MATRIX;
    ++position;
    CScriptValue index;
    // An error inside the index is reported as ERR_INVALID_INDEX_VALUE, whatever it was.
    if (EvaluateExpression(position, index, scope) != ERR_NONE) return ERR_INVALID_INDEX_VALUE;
    // An unknown value passes because a property read in check mode has no definite type yet.
    if (index.Type() != SV_INTEGER && !index.IsUnknown()) return ERR_INDEX_TYPE;
    if (Byte(position) != ']') return ERR_EXPECTED_CLOSE_BRACKET;
    ++position;
    // The cast turns -1 into 4294967295, so a negative index reaches GetElement or GetRow as a
    // very large one.
    indexes[count++] = static_cast<std::uint32_t>(index.GetInteger());
  }
  std::uint32_t type = variable.Type();
  std::uint32_t elementType = (type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT;
  // One index on a matrix selects a whole row, so the result is an array rather than an element.
  bool rowOnly = (type & SV_TWO_DIMENSIONS) && count == 1;
  if (IsCheckMode()) {
    if (!rowOnly) return value.SetType(elementType, 0, 0) == 0 ? ERR_NONE : ERR_MEMORY;
    // In check mode row 0 stands for whichever row is indexed. If there is none, an open array of
    // the same element type with a count of 1 takes its place.
    const CScriptValue* row = variable.Row(0);
    std::uint32_t rowType = row != nullptr ? row->Type() : (type & SV_ARRAY_MASK) | SV_OPEN;
    std::uint32_t rowCount = row != nullptr ? row->Count() : 1;
    return value.SetType(rowType, rowCount, 0) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  if (rowOnly) return static_cast<error_t>(variable.GetRow(value, indexes[0]));
  if (count == 2) return static_cast<error_t>(variable.GetElement(value, indexes[0], indexes[1]));
  return static_cast<error_t>(variable.GetElement(value, indexes[0]));
}

error_t CScriptInterpreter::GetProperty(Position& position, CScriptValue& value) {
  // Counted before any test, so check mode and failed reads count as well.
  ++unstableReads_;
  if (value.Type() != SV_OID && !value.IsUnknown()) return ERR_PROPERTY_OF_NON_OBJECT;
  ++position;
  int id = 0;
  if (!IdentifierAt(position, id)) return ERR_PROPERTY_NAME;
  position += 2;
  // The property's type is not known before the script runs. SV_UNKNOWN lets the checks on a
  // following dot or index pass.
  if (IsCheckMode()) return value.SetType(SV_UNKNOWN, 0, 0) == 0 ? ERR_NONE : ERR_MEMORY;
  void* object = value.GetOid();
  const char* name = names_.GetName(id);
  if (name == nullptr) return ERR_PROPERTY_NAME;
  // Read into a value of its own, so value keeps the object if the access fails.
  CScriptValue property;
  error_t error = program_->GetModel()->AccessProperty(object, name, property, false);
  if (error != ERR_NONE) return error;
  if (property.Type() == 0) return ERR_ASSIGN_TO_INVALID;
  value = std::move(property);
  return ERR_NONE;
}

}  // namespace zarn
