// Builtin calls and what handlers share: the mode check, argument evaluation, the call with
// its exception mapping, `error_code` and its box, the argument fetchers, the trace writer and
// the turn-direction test.
#include <new>

#include "platform/Exceptions.h"
#include "platform/OutputSinks.h"
#include "script/InterpreterInternals.h"

namespace zarn {

error_t CScriptInterpreter::CallBuiltin(int id, Position& position, CScriptValue& result,
                                        CSymbolTable* scope) {
  bool tmlMode = program_->GetModel() != nullptr;
  if (tmlMode && id >= kFirstTdlBuiltinId) return ERR_TDL_IN_TML_MODE;
  if (!tmlMode && id >= kFirstTmlBuiltinId && id < kFirstTdlBuiltinId) {
    return ERR_TML_IN_TDL_MODE;
  }
  if (Byte(position) != '(') return ERR_EXPECTED_OPEN_PAREN;
  ++position;
  if (id >= kFirstTmlBuiltinId) ++unstableReads_;
  const std::uint64_t handlersBefore = handlersRun_;
  ArgumentLevel level(*this);
  if (error_t error = EvaluateArguments(position, level, scope); error != ERR_NONE) return error;
  return InvokeBuiltin(id, position, level.Arguments(), result, handlersBefore);
}

// From the first argument (just after the "(") to just after the ")".
error_t CScriptInterpreter::EvaluateArguments(Position& position, const ArgumentLevel& level,
                                              CSymbolTable* scope) {
  std::size_t count = 0;
  error_t error = ERR_NONE;
  if (Byte(position) != ')') {
    for (;;) {
      error = EvaluateExpression(position, level.Argument(count++), scope);
      if (error != ERR_NONE || Byte(position) != ',') break;
      ++position;
    }
    if (error == ERR_NONE && Byte(position) != ')') error = ERR_EXPECTED_CLOSE_PAREN_ARGS;
  }
  level.EndAt(count);
  if (error == ERR_NONE) ++position;
  return error;
}

// The handler of builtin `id` on its evaluated arguments, `position` just after the call.
error_t CScriptInterpreter::InvokeBuiltin(int id, Position position, CArgList& arguments,
                                          CScriptValue& result, std::uint64_t handlersBefore) {
  int slot = id - kFirstBuiltinId;
  BuiltinHandler handler = builtins_.Handler(slot);
  if (handler == nullptr) {
    errorDetail_ = std::string("The builtin ") + CBuiltinTable::NameOf(slot) +
                   " is not available in this build.";
    return ERR_EXCEPTION;
  }
  // Reset only now, so that the arguments can still read the previous call's status. When a
  // builtin ran among the arguments, the status it left stands instead, as if the reset had
  // come first: an outer call that succeeds does not hide an inner one's failure, and its box
  // was shown already. Check mode changes nothing.
  const bool inherits = handlersRun_ != handlersBefore;
  int inherited = 0;
  // `error_code` is looked up again after the handler only if a scope changed meanwhile.
  CScriptValue* errorCode = nullptr;
  const std::uint64_t scopes = CSymbolTable::ChangeCount();
  if (!IsCheckMode()) {
    errorCode = ErrorCodeValue();
    if (errorCode == nullptr) return ERR_UNDECLARED_NAME;
    if (inherits) {
      inherited = errorCode->GetInteger();
    } else if (errorCode->SetInteger(0) != 0) {
      return ERR_MEMORY;
    }
    ++handlersRun_;
  }
  error_t thrown = ERR_NONE;
  try {
    handler(*this, arguments, result);
  } catch (const CzARNPLError& error) {
    thrown = error.code;
  } catch (const std::bad_alloc&) {
    thrown = ERR_MEMORY;
  } catch (...) {
    thrown = ERR_EXCEPTION;
  }
  if (thrown != ERR_NONE) return thrown;
  if (!IsCheckMode() && traceLevel_ >= 0) {
    if (CSymbolTable::ChangeCount() != scopes) errorCode = ErrorCodeValue();
    const int status = errorCode != nullptr ? errorCode->GetInteger() : 0;
    if (status != 0 && status != inherited) program_->ReportError(status, position);
  }
  return ERR_NONE;
}

void CScriptInterpreter::FreeArgList(CArgList& arguments) { arguments.clear(); }

const CScriptValue& CScriptInterpreter::FetchArgument(const CArgList& arguments,
                                                      std::size_t& position,
                                                      std::uint32_t typeBit) const {
  if (position >= arguments.size()) throw CzARNPLError(ERR_PARAMETER_COUNT);
  const CScriptValue& argument = *arguments[position];
  bool accepted = (argument.Type() & SV_SCALAR_MASK & typeBit) != 0 ||
                  (IsCheckMode() && argument.IsUnknown());
  if (!accepted) throw CzARNPLError(ERR_PARAMETER_TYPE);
  ++position;
  return argument;
}

void* CScriptInterpreter::GetArgOid(const CArgList& arguments, std::size_t& position) const {
  return FetchArgument(arguments, position, SV_OID).GetOid();
}

std::int32_t CScriptInterpreter::GetArgInt(const CArgList& arguments,
                                           std::size_t& position) const {
  return FetchArgument(arguments, position, SV_INTEGER).GetInteger();
}

std::uint8_t CScriptInterpreter::GetArgBool(const CArgList& arguments,
                                            std::size_t& position) const {
  return FetchArgument(arguments, position, SV_BOOL).GetBool() ? 1 : 0;
}

const char* CScriptInterpreter::GetArgString(const CArgList& arguments,
                                             std::size_t& position) const {
  if (position >= arguments.size()) throw CzARNPLError(ERR_PARAMETER_COUNT);
  const CScriptValue& argument = *arguments[position];
  if (!argument.IsString() && !(IsCheckMode() && argument.IsUnknown())) {
    throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  ++position;
  return argument.GetString();
}

double CScriptInterpreter::GetArgReal(const CArgList& arguments, std::size_t& position) const {
  return FetchArgument(arguments, position, SV_REAL).GetReal();
}

char CScriptInterpreter::GetArgChar(const CArgList& arguments, std::size_t& position) const {
  return FetchArgument(arguments, position, SV_CHAR).GetChar();
}

DateRecord* CScriptInterpreter::GetArgDate(const CArgList& arguments,
                                           std::size_t& position) const {
  const CScriptValue& argument = FetchArgument(arguments, position, SV_DATE);
  return const_cast<CScriptValue&>(argument).GetDateRecord();
}

void* CScriptInterpreter::GetArgPos(const CArgList& arguments, std::size_t& position) const {
  return FetchArgument(arguments, position, SV_POS).GetPos();
}

CScriptValue* CScriptInterpreter::ErrorCodeValue() const {
  if (program_ == nullptr) return nullptr;
  // Every call looks it up: the last answer stands while no scope has changed, which also
  // covers a program or interpreter made anew at the same address.
  thread_local struct {
    const CScriptInterpreter* interpreter = nullptr;
    const CScriptProgram* program = nullptr;
    std::uint64_t scopes = 0;
    CScriptValue* value = nullptr;
  } last;
  const std::uint64_t scopes = CSymbolTable::ChangeCount();
  if (last.interpreter == this && last.program == program_ && last.scopes == scopes) {
    return last.value;
  }
  CScriptValue* value = nullptr;
  program_->GlobalScope().Lookup(kErrorCodeId, value);
  last = {this, program_, scopes, value};
  return value;
}

error_t CScriptInterpreter::SetErrorCode(int code) {
  CScriptValue* value = ErrorCodeValue();
  if (value == nullptr) return ERR_UNDECLARED_NAME;
  return value->SetInteger(code) == 0 ? ERR_NONE : ERR_MEMORY;
}

error_t CScriptInterpreter::GetErrorCode(int& code) const {
  const CScriptValue* value = ErrorCodeValue();
  if (value == nullptr) return ERR_UNDECLARED_NAME;
  code = value->GetInteger();
  return ERR_NONE;
}

void CScriptInterpreter::WriteTrace(const char* text) {
  // A definition script has no Message Window: its trace goes to standard output.
  bool tdlMode = program_ == nullptr || program_->GetModel() == nullptr;
  if (tdlMode) {
    if (text == nullptr) return;
    StandardOutput().Write(*text != 0 ? std::string_view(text) : std::string_view("\n"));
    return;
  }
  if (text == nullptr) {
    MessageSink().Clear();
  } else if (*text == 0) {
    MessageSink().NewLine();
  } else {
    MessageSink().AppendToLastLine(text);
  }
}

int GetTurnDirection(int x0, int y0, int x1, int y1, int x2, int y2) {
  // Differences fit in 64 bits and their products in 128, so nothing overflows.
  using Wide = __int128;
  std::int64_t dx1 = std::int64_t{x1} - x0, dy1 = std::int64_t{y1} - y0;
  std::int64_t dx2 = std::int64_t{x2} - x0, dy2 = std::int64_t{y2} - y0;
  Wide cross1 = Wide{dx1} * dy2;
  Wide cross2 = Wide{dy1} * dx2;
  if (cross1 > cross2) return 1;
  if (cross1 < cross2) return -1;
  if (Wide{dx1} * dx2 < 0 || Wide{dy1} * dy2 < 0) return -1;
  if (Wide{dx1} * dx1 + Wide{dy1} * dy1 < Wide{dx2} * dx2 + Wide{dy2} * dy2) return 1;
  return 0;
}

}  // namespace zarn
