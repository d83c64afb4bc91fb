// Registration of the TDL builtins, the helpers their handlers share, and the two that act on
// the script run rather than on the meta-model: version and set_debug.
#include "model/define/TdlBuiltins.h"

#include <algorithm>

#include "model/MetaModel.h"
#include "model/ProgramVersion.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {

namespace tdl {

void RequireCountOf(const CArgList& arguments, std::initializer_list<std::size_t> counts) {
  if (std::find(counts.begin(), counts.end(), arguments.size()) == counts.end()) {
    throw CzARNPLError(ERR_PARAMETER_COUNT);
  }
}

CMetaModel& DefinedMetaModel(CScriptInterpreter& interpreter) {
  CScriptProgram* program = interpreter.GetCurrentProgram();
  auto* metaModel =
      program != nullptr ? dynamic_cast<CMetaModel*>(program->GetMetaModel()) : nullptr;
  if (metaModel == nullptr) throw CzARNPLError(ERR_EXCEPTION);
  return *metaModel;
}

CMetaModelDefinition Definition(CScriptInterpreter& interpreter) {
  return CMetaModelDefinition(DefinedMetaModel(interpreter));
}

bool CheckOnly(CScriptInterpreter& interpreter, CScriptValue& result, std::uint32_t type) {
  if (!interpreter.IsCheckMode()) return false;
  DeclareResult(result, type);
  return true;
}

void SetHandleResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                     void* handle) {
  Require(result.SetOid(status == ERR_NONE ? handle : nullptr));
  interpreter.SetErrorCode(status);
}

void SetStatusResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status) {
  Require(result.SetInteger(status == ERR_NONE ? 1 : 0));
  interpreter.SetErrorCode(status);
}

const char* OptionalString(const CScriptInterpreter& interpreter, const CArgList& arguments,
                           std::size_t& position) {
  return position < arguments.size() ? interpreter.GetArgString(arguments, position) : nullptr;
}

std::int32_t OptionalInt(const CScriptInterpreter& interpreter, const CArgList& arguments,
                         std::size_t& position, std::int32_t fallback) {
  return position < arguments.size() ? interpreter.GetArgInt(arguments, position) : fallback;
}

void* OptionalOid(const CScriptInterpreter& interpreter, const CArgList& arguments,
                  std::size_t& position) {
  return position < arguments.size() ? interpreter.GetArgOid(arguments, position) : nullptr;
}

const CScriptValue* OptionalValue(const CArgList& arguments, std::size_t& position) {
  return position < arguments.size() ? arguments[position++].get() : nullptr;
}

const CScriptValue& AnyValue(const CArgList& arguments, std::size_t& position) {
  if (position >= arguments.size()) throw CzARNPLError(ERR_PARAMETER_COUNT);
  return *arguments[position++];
}

bool ArgumentHasType(const CScriptInterpreter& interpreter, const CScriptValue& argument,
                     std::uint32_t typeBit) {
  if (interpreter.IsCheckMode() && argument.IsUnknown()) return true;
  if (typeBit == SV_STRING) return argument.IsString();
  return (argument.Type() & SV_SCALAR_MASK & typeBit) != 0;
}

}  // namespace tdl

namespace {

using namespace tdl;

// version (meta-model version, [release, [major, [minor]]]): refuses a meta-model that needs
// a later program, in check mode too, so that a definition is stopped before it runs.
void Version(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 4);
  std::size_t position = 0;
  const std::int32_t version = interpreter.GetArgInt(arguments, position);
  bool known = true;
  std::int32_t required[] = {kProgramRelease, kProgramMajor, kProgramMinor};
  for (std::int32_t& field : required) {
    if (position >= arguments.size()) break;
    known = known && !arguments[position]->IsUnknown();
    field = interpreter.GetArgInt(arguments, position);
  }
  if (known && !IsSupportedRelease(required[0], required[1], required[2])) {
    throw CzARNPLError(ERR_LATER_META_MODEL_VERSION);
  }
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  DefinedMetaModel(interpreter).SetVersion(version);
  SetStatusResult(interpreter, result, ERR_NONE);
}

// set_debug (level): the previous trace level. Leaves `error_code` as the call set it.
void SetDebug(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const std::int32_t level = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  Require(result.SetInteger(interpreter.GetTraceLevel()));
  interpreter.SetTraceLevel(level);
}

constexpr BuiltinRegistration kScriptBuiltins[] = {
    {"version", &Version},
    {"set_debug", &SetDebug},
};

}  // namespace

std::span<const BuiltinRegistration> ScriptTdlBuiltins() { return kScriptBuiltins; }

bool RegisterTdlBuiltins(CScriptInterpreter& interpreter) {
  bool registered = true;
  for (auto theme : {TypeTdlBuiltins(), MenuTdlBuiltins(), FormTdlBuiltins(), ShapeTdlBuiltins(),
                     ScriptTdlBuiltins()}) {
    registered = interpreter.RegisterBuiltins(theme) && registered;
  }
  return registered;
}

}  // namespace zarn
