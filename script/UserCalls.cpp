// Calls of user PROCEDUREs and FUNCTIONs: the callee's declaration is read again from its
// token position into a fresh local scope, the arguments are matched to its parameters (by
// value, or bound to the caller's variable for VAR parameters), and its body runs.
#include "script/InterpreterInternals.h"

namespace zarn {

namespace {

bool ShapesMatch(const CScriptValue& a, const CScriptValue& b) {
  return a.IsUnknown() || b.IsUnknown() || a.SameShape(b);
}

}  // namespace

error_t CScriptInterpreter::CallProcedure(Position& position, const CScriptValue& callee,
                                          CSymbolTable* scope, CScriptValue* result) {
  NestingGuard nesting(nesting_);
  if (nesting.Exceeded()) return ERR_MEMORY;
  if (Byte(position) != '(') return ERR_EXPECTED_OPEN_PAREN;
  ++position;
  Position declaration = callee.Count();
  CSymbolTable local;
  std::uint32_t byReference = 0;
  if (error_t error = ParseParameters(declaration, byReference, local); error != ERR_NONE) {
    position = declaration;
    return error;
  }
  const bool tracing = !IsCheckMode() && traceLevel_ > 1;
  const int parameters = local.GetCount();
  CTreeNode* walk = local.GetFirstPosition();
  for (int index = 0; index < parameters; ++index) {
    if (index == 0 ? Byte(position) == ')' : Byte(position) != ',') {
      return ERR_FORMAL_PARAMETER_COUNT;
    }
    if (index > 0) ++position;
    auto* parameter = static_cast<CSymbol*>(local.GetNext(walk));
    if (byReference & (std::uint32_t{1} << index)) {
      CScriptValue* bound = nullptr;
      if (error_t error = ParseRefArgument(position, scope, bound); error != ERR_NONE) {
        return error;
      }
      if (!ShapesMatch(*parameter->value, *bound)) return ERR_TYPE_MISMATCH;
      if (!IsCheckMode()) parameter->SetValue(bound, false);
    } else {
      CScriptValue argument;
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

  const bool function = (callee.Type() & SV_FUNCTION) != 0;
  std::uint32_t type = 0, count = 0, rowLength = 0;
  if (function) {
    if (error_t error = ParseReturnType(declaration, type, count, rowLength); error != ERR_NONE) {
      return error;
    }
  }
  if (IsCheckMode()) {
    if (function && result != nullptr && result->SetType(type, count, rowLength) != 0) {
      return ERR_MEMORY;
    }
    return ERR_NONE;
  }
  if (tracing) {
    WriteTrace(");");
    WriteTrace("");
  }
  error_t error = ExpectTerminator(declaration);
  if (error == ERR_NONE) error = ParseVarSection(declaration, &local);
  if (error == ERR_NONE || error == kNotHere) {
    error = ExecuteBlock(declaration, &local, result);
    if (error == kNotHere) error = ERR_EXPECTED_BEGIN;
  }
  // A RETURN switched check mode on for the rest of the body only.
  checkMode_ = 0;
  // An error inside the callee is reported where it arose, not at the call.
  if (error != ERR_NONE) position = declaration;
  return error;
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
