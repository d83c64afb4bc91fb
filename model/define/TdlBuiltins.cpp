// Registration of the TDL builtins, the meta-model their handlers define into, and the two that
// act on the script run rather than on the meta-model: version and set_debug.
#include "model/define/TdlBuiltins.h"

#include "model/MetaModel.h"
#include "model/ProgramVersion.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {

namespace tdl {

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
