// Programs and declarations: the program text with its VAR section, its PROCEDURE and
// FUNCTION declarations (checked where they stand) and its main block; variables with their
// dimensions; formal parameter lists and return types.
#include "script/InterpreterInternals.h"

namespace zarn {

namespace {

// Each parameter has one bit in the 32-bit byReference mask, so a higher limit would need a wider
// mask.
constexpr int kMaxParameters = 32;
constexpr std::int32_t kMaxDimension = 65535;

}  // namespace

// Works through the text in order: global variables are defined, routine declarations checked,
// then the main block run. kNotHere from a step means that its part is absent, which is accepted
// for each of the three.
error_t CScriptInterpreter::ExecuteProgram(Position& position) {
  checkMode_ = 0;
  SkipLineMarkers(position);
  error_t error = ParseVarSection(position, nullptr);
  if (error != ERR_NONE && error != kNotHere) return error;
  checkMode_ = 1;
  // Each success has moved position past one declaration; kNotHere is the normal way out, when no
  // PROCEDURE or FUNCTION follows.
  while ((error = DeclareProcedure(position)) == ERR_NONE) {
  }
  if (error != kNotHere) return error;
  checkMode_ = 0;
  try {
    error = ExecuteBlock(position, nullptr, nullptr);
  } catch (...) {
    return ERR_EXCEPTION;
  }
  if (error != ERR_NONE && error != kNotHere) return error;
  SkipLineMarkers(position);
  return IsEndMarkerAt(position) ? ERR_NONE : ERR_UNEXPECTED_SYMBOL;
}

// A null scope means the program's globals; DeclareProcedure passes its local table instead.
// kNotHere leaves position unmoved, so the caller can try the next part at the same place.
error_t CScriptInterpreter::ParseVarSection(Position& position, CSymbolTable* scope) {
  if (!IsKeywordAt(position, KW_VAR)) return kNotHere;
  position += 2;
  SkipLineMarkers(position);
  std::uint32_t type = 0;
  // The first type after VAR is required; after a complete declaration, a missing type keyword
  // just ends the section.
  if (ParseTypeKeyword(position, type) != ERR_NONE) return ERR_VARIABLE_TYPE;
  do {
    for (;;) {
      SkipLineMarkers(position);
      // The type goes in by value: in a list such as a[5], b the array type made for a does not
      // carry over to b.
      if (error_t error = ParseVarDecl(position, type, scope); error != ERR_NONE) return error;
      if (Byte(position) != ',') break;
      ++position;
    }
    if (error_t error = ExpectTerminator(position); error != ERR_NONE) return error;
  } while (ParseTypeKeyword(position, type) == ERR_NONE);
  return ERR_NONE;
}

error_t CScriptInterpreter::ParseVarDecl(Position& position, std::uint32_t type,
                                         CSymbolTable* scope) {
  int id = 0;
  if (!IdentifierAt(position, id)) return ERR_VARIABLE_NAME;
  if (id <= kLastReservedId) return ERR_KEYWORD_AS_VARIABLE;
  position += 2;
  std::uint32_t count = 0, rowLength = 0;
  if (error_t error = ParseArrayDims(position, type, count, rowLength); error != ERR_NONE) {
    return error;
  }
  CSymbolTable& target = scope != nullptr ? *scope : program_->GlobalScope();
  if (error_t error = target.Define(id, type, count, rowLength); error != ERR_NONE) return error;
  if (scope == nullptr && run_ != nullptr) {
    try {
      run_->declared.push_back(id);
    } catch (const std::bad_alloc&) {
      // Takes the variable out again, so that no global stays defined without its entry in the
      // run's declared list.
      target.Remove(id);
      return ERR_MEMORY;
    }
  }
  return ERR_NONE;
}

// Without brackets the type stays as it is and both sizes are 0. [10] gives count 10; [] gives
// count 1 and SV_OPEN; [3][4] gives count 3, rowLength 4 and SV_TWO_DIMENSIONS. The type is
// replaced only at the end, so a failure leaves it as it came in.
error_t CScriptInterpreter::ParseArrayDims(Position& position, std::uint32_t& type,
                                           std::uint32_t& count, std::uint32_t& rowLength) {
  count = 0;
  rowLength = 0;
  if (Byte(position) != '[') return ERR_NONE;
  ++position;
  CScriptValue size;
  std::uint32_t arrayType = (type & SV_SCALAR_MASK) << SV_ARRAY_SHIFT;
  if (ParseNumberLiteral(position, size) == ERR_NONE) {
    if (size.Type() != SV_INTEGER) return ERR_ARRAY_SUBSCRIPT;
    if (size.GetInteger() < 1 || size.GetInteger() > kMaxDimension) return ERR_ARRAY_SUBSCRIPT;
    if (Byte(position) != ']') return ERR_EXPECTED_CLOSE_BRACKET;
    count = static_cast<std::uint32_t>(size.GetInteger());
  } else {
    if (Byte(position) != ']') return ERR_ARRAY_SUBSCRIPT;
    arrayType |= SV_OPEN;
    count = 1;
  }
  ++position;
  if (Byte(position) == '[') {
    ++position;
    if (ParseNumberLiteral(position, size) == ERR_NONE) {
      if (size.Type() != SV_INTEGER) return ERR_ARRAY_SUBSCRIPT;
      if (size.GetInteger() < 1 || size.GetInteger() > kMaxDimension) return ERR_ARRAY_SUBSCRIPT;
      rowLength = static_cast<std::uint32_t>(size.GetInteger());
    }
    if (Byte(position) != ']') return ERR_ARRAY_SUBSCRIPT;
    ++position;
    // Set for an empty second bracket too, where rowLength stays 0: the flag, not rowLength, marks
    // two dimensions.
    arrayType |= SV_TWO_DIMENSIONS;
  }
  type = arrayType;
  return ERR_NONE;
}

error_t CScriptInterpreter::ParseTypeKeyword(Position& position, std::uint32_t& type) {
  int id = 0;
  // On kNotHere neither position nor type has changed, which lets ParseVarSection probe for a
  // further declaration.
  if (!IdentifierAt(position, id) || TypeOfKeyword(id) == 0) return kNotHere;
  type = TypeOfKeyword(id);
  position += 2;
  return ERR_NONE;
}

// Always in check mode: the declaration is parsed and its body checked; nothing of it remains
// but its errors. The tokenizer has already defined the name.
error_t CScriptInterpreter::DeclareProcedure(Position& position) {
  int keyword = 0;
  if (!IdentifierAt(position, keyword) || (keyword != KW_PROCEDURE && keyword != KW_FUNCTION)) {
    return kNotHere;
  }
  bool function = keyword == KW_FUNCTION;
  position += 2;
  int name = 0;
  if (!IdentifierAt(position, name)) return ERR_EXPECTED_ROUTINE_NAME;
  position += 2;
  CSymbolTable local;
  std::uint32_t byReference = 0;
  if (error_t error = ParseParameters(position, byReference, local); error != ERR_NONE) {
    return error;
  }
  std::uint32_t type = 0, count = 0, rowLength = 0;
  if (function) {
    if (error_t error = ParseReturnType(position, type, count, rowLength); error != ERR_NONE) {
      return error;
    }
  }
  if (error_t error = ExpectTerminator(position); error != ERR_NONE) return error;
  error_t error = ParseVarSection(position, &local);
  if (error != ERR_NONE && error != kNotHere) return error;
  CScriptValue result(type, count, rowLength);
  // Cleared before the body is checked, so that a flag still false afterwards means no value was
  // returned.
  result.SetReturned(false);
  error = ExecuteBlock(position, &local, function ? &result : nullptr);
  // kNotHere must not get out from here: ExecuteProgram would take it for the end of the
  // declarations instead of a routine without a body.
  if (error == kNotHere) return ERR_EXPECTED_BEGIN;
  if (error != ERR_NONE) return error;
  if (function && !result.Returned()) return ERR_FUNCTION_WITHOUT_RETURN;
  return ERR_NONE;
}

error_t CScriptInterpreter::ParseParameters(Position& position, std::uint32_t& byReference,
                                            CSymbolTable& scope) {
  if (Byte(position) != '(') return ERR_EXPECTED_OPEN_PAREN;
  ++position;
  byReference = 0;
  for (int index = 0;; ++index) {
    SkipLineMarkers(position);
    // An empty list is accepted only at the start; a ")" right after a comma fails as a missing
    // parameter type.
    if (index == 0 && Byte(position) == ')') break;
    // Stops a 33rd parameter at index 32, before the shift below could pass bit 31.
    if (index == kMaxParameters) return ERR_TOO_MANY_FORMAL_PARAMETERS;
    std::uint32_t type = 0;
    if (ParseTypeKeyword(position, type) != ERR_NONE) return ERR_FORMAL_PARAMETER_TYPE;
    int id = 0;
    if (!IdentifierAt(position, id)) return ERR_FORMAL_PARAMETER_NAME;
    if (id == KW_VAR) {
      // VAR stands between type and name. On the third parameter, index 2, it adds 4 to the mask.
      byReference |= std::uint32_t{1} << index;
      position += 2;
      if (!IdentifierAt(position, id)) return ERR_FORMAL_PARAMETER_NAME;
    }
    position += 2;
    std::uint32_t count = 0, rowLength = 0;
    if (error_t error = ParseArrayDims(position, type, count, rowLength); error != ERR_NONE) {
      return error;
    }
    if (error_t error = scope.Define(id, type, count, rowLength); error != ERR_NONE) return error;
    if (Byte(position) != ',') break;
    ++position;
  }
  SkipLineMarkers(position);
  if (Byte(position) != ')') return ERR_EXPECTED_CLOSE_PAREN_ARGS;
  ++position;
  return ERR_NONE;
}

error_t CScriptInterpreter::ParseReturnType(Position& position, std::uint32_t& type,
                                            std::uint32_t& count, std::uint32_t& rowLength) {
  // Turns kNotHere into an error, since a FUNCTION must name its type.
  if (ParseTypeKeyword(position, type) != ERR_NONE) return ERR_RETURN_TYPE;
  return ParseArrayDims(position, type, count, rowLength);
}

}  // namespace zarn
