// The TDL builtins of meta types: types and their properties, computed relationships, and
// the geometry and link rules of drawable types.
#include "model/MetaModel.h"
#include "model/define/TdlBuiltins.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tdl;

// create_type (name, base): a kind keyword or a type to derive from.
void CreateType(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // Both arguments are required, so a script must always name a base, be it a keyword or a type.
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  const char* base = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CMetaType* type = nullptr;
  // The script gives the name first, but the meta-model takes the base first. Both are plain
  // strings, so the compiler would not notice a swap.
  const error_t status = DefinedMetaModel(interpreter).CreateType(base, name, type);
  SetHandleResult(interpreter, result, status, type);
}

// create_property (type, name, value type, [constant])
void CreateProperty(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* type = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  const char* valueType = interpreter.GetArgString(arguments, position);
  // Any number but 0 makes the property constant; leaving the argument out means 0, a property
  // that is not constant.
  const bool constant = OptionalInt(interpreter, arguments, position, 0) != 0;
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Definition(interpreter).CreateProperty(type, name, valueType, constant));
}

// property (type, name, value): the type-level write.
void Property(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  void* type = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  // The value is taken with whatever type it has and passed on as it is, so SetTypeProperty is the
  // one to judge whether it fits the property.
  const CScriptValue& value = AnyValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Definition(interpreter).SetTypeProperty(type, name, value));
}

// get_type_id (name)
void GetTypeId(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  // A checked call leaves before the lookup, so a name that no type bears goes unnoticed until the
  // call really runs.
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CMetaType* type = nullptr;
  const error_t status = DefinedMetaModel(interpreter).GetTypeId(name, type);
  SetHandleResult(interpreter, result, status, type);
}

// create_computed_rel (type, name, flag): flag 0 a path, any other alternatives.
void CreateComputedRel(CScriptInterpreter& interpreter, CArgList& arguments,
                       CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  void* type = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  // Passed on as a number, not reduced to a bool as the optional flags of the other handlers are.
  const std::int32_t flag = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CNamedObList* computedRel = nullptr;
  const error_t status = Definition(interpreter).CreateComputedRel(type, name, flag, computedRel);
  SetHandleResult(interpreter, result, status, computedRel);
}

// add_rel_spec (computed relationship, step, [filter]): a step named by a text, or another
// computed relationship.
void AddRelSpec(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* computedRel = interpreter.GetArgOid(arguments, position);
  // The step may be text or a handle, so it is read without a fixed type and sorted out here; any
  // other type throws, in a checked call as well.
  const CScriptValue& step = AnyValue(arguments, position);
  const bool named = step.IsString();
  if (!named && !ArgumentHasType(interpreter, step, SV_OID)) {
    throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  void* filter = OptionalOid(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  // Text goes to AddRelSpec and a handle to AddComputedRelSpec, so that one computed relationship
  // can serve as a step of another. The filter applies to both.
  const error_t status = named ? definition.AddRelSpec(computedRel, step.GetString(), filter)
                               : definition.AddComputedRelSpec(computedRel, step.GetOid(), filter);
  SetStatusResult(interpreter, result, status);
}

// set_geometry (type, width, height, [max width, max height, [min width, min height]]):
// omitted limits keep the type's own.
void SetGeometry(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // Two arguments would leave the height out.
  RequireCountOf(arguments, {3, 5, 7});
  std::size_t position = 0;
  void* type = interpreter.GetArgOid(arguments, position);
  const std::int32_t width = interpreter.GetArgInt(arguments, position);
  const std::int32_t height = interpreter.GetArgInt(arguments, position);
  // Maximums come before minimums in the script, and -1 stands for a limit left out. The count
  // check lets limits through only in pairs, so a width limit never comes without its height
  // limit.
  const std::int32_t maxWidth = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t maxHeight = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t minWidth = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t minHeight = OptionalInt(interpreter, arguments, position, -1);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  // The order changes here: SetGeometry takes the minimums before the maximums. A script call
  // (type, 100, 50, 300, 200) becomes width 100, height 50, minimums -1 and -1, maximums 300 and
  // 200.
  SetStatusResult(interpreter, result,
                  Definition(interpreter).SetGeometry(type, width, height, minWidth, minHeight,
                                                      maxWidth, maxHeight));
}

// A link end: a type, or an INTEGER for any type.
void* LinkEnd(const CScriptInterpreter& interpreter, const CScriptValue& end) {
  // Null is how "any type" is passed on. An OID whose value is unknown gives null as well, without
  // GetOid being called on it. For an INTEGER the number itself is never read, so 0 and 7 mean the
  // same. Other types throw.
  if (ArgumentHasType(interpreter, end, SV_OID)) return end.IsUnknown() ? nullptr : end.GetOid();
  if (ArgumentHasType(interpreter, end, SV_INTEGER)) return nullptr;
  throw CzARNPLError(ERR_PARAMETER_TYPE);
}

// add_link_spec (link type, source, destination, [label])
void AddLinkSpec(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* link = interpreter.GetArgOid(arguments, position);
  // Source and destination are read in separate statements because each read moves position on. As
  // two arguments of a single call their order would not be fixed, and the ends could change
  // places.
  void* source = LinkEnd(interpreter, AnyValue(arguments, position));
  void* destination = LinkEnd(interpreter, AnyValue(arguments, position));
  const char* label = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Definition(interpreter).AddLinkSpec(link, source, destination, label));
}

// set_link_style (link type, line, source end, destination end, [source filled, destination
// filled])
void SetLinkStyle(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // Five arguments are refused: the two filled flags come together or not at all, so a script
  // cannot set the source's and forget the destination's.
  RequireCountOf(arguments, {4, 6});
  std::size_t position = 0;
  void* link = interpreter.GetArgOid(arguments, position);
  const char* line = interpreter.GetArgString(arguments, position);
  const char* sourceEnd = interpreter.GetArgString(arguments, position);
  const char* destinationEnd = interpreter.GetArgString(arguments, position);
  // With four arguments both flags fall back to 0, which leaves both ends unfilled.
  const bool sourceFilled = OptionalInt(interpreter, arguments, position, 0) != 0;
  const bool destinationFilled = OptionalInt(interpreter, arguments, position, 0) != 0;
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Definition(interpreter).SetLinkStyle(link, line, sourceEnd, destinationEnd,
                                                       sourceFilled, destinationFilled));
}

// The script names and their handlers. A new builtin of this family needs a row here besides its
// function, as nothing else in the file makes the handlers reachable.
constexpr BuiltinRegistration kTypeBuiltins[] = {
    {"create_type", &CreateType},
    {"create_property", &CreateProperty},
    {"property", &Property},
    {"get_type_id", &GetTypeId},
    {"create_computed_rel", &CreateComputedRel},
    {"add_rel_spec", &AddRelSpec},
    {"set_geometry", &SetGeometry},
    {"add_link_spec", &AddLinkSpec},
    {"set_link_style", &SetLinkStyle},
};

}  // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it without copying the rows.
std::span<const BuiltinRegistration> TypeTdlBuiltins() { return kTypeBuiltins; }

}  // namespace zarn
