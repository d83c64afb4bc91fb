// The TML builtins over windows and views, the drawables at a point or in the selection, the
// order of drawables, diagram images and help pages: each fetches its arguments, runs one
// document operation and puts its status into `error_code`.
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tml;

// get_instance_at (diagram or drawable, x, y [, type]): the topmost drawable at the point. A
// type is looked up first; on its error nothing is searched.
void GetInstanceAt(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t x = interpreter.GetArgInt(arguments, position);
  const std::int32_t y = interpreter.GetArgInt(arguments, position);
  const char* typeName = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CMetaType* filter = nullptr;
  CInstance* found = nullptr;
  error_t status = ERR_NONE;
  if (typeName != nullptr && *typeName != '\0')
    status = document.FindMetaType(typeName, instance, filter);
  if (status == ERR_NONE) status = document.GetInstanceAt(instance, filter, x, y, found);
  SetHandleResult(interpreter, result, status, found);
}

// check_selection ([type [, unique]]): the selected instance in the diagram whose command runs.
void CheckSelection(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0, 2);
  std::size_t position = 0;
  const char* typeName = OptionalString(interpreter, arguments, position);
  const std::int32_t unique = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CInstance* selected = nullptr;
  const error_t status = Document(interpreter).CheckSelection(typeName, unique != 0, selected);
  SetHandleResult(interpreter, result, status, selected);
}

// show_view (instance [, new window [, maximise]]): without the second argument an existing
// view or else a new one; nonzero always a new window; 0 only an existing view.
void ShowView(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  int mode = 1;
  if (position < arguments.size()) mode = interpreter.GetArgInt(arguments, position) != 0 ? 2 : 0;
  const bool maximise = OptionalBool(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  IDocumentView* view = nullptr;
  const error_t status = Document(interpreter).ShowView(instance, view, mode, maximise);
  Require(result.SetInteger(status == ERR_NONE && view != nullptr ? 1 : 0));
  interpreter.SetErrorCode(status);
}

// scroll_to (text box, INTEGER or STRING position): validation only.
void ScrollTo(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const CScriptValue& where = AnyValue(arguments, position);
  if (!ArgumentHasType(interpreter, where, SV_INTEGER) &&
      !ArgumentHasType(interpreter, where, SV_STRING)) {
    throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).ScrollTo(instance, where));
}

// selection (text box, start [, end]): validation only; a missing end is -1.
void Selection(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t start = interpreter.GetArgInt(arguments, position);
  const std::int32_t end = OptionalInt(interpreter, arguments, position, -1);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).CheckSelectionTarget(instance, start, end));
}

// update_view (instance [, INTEGER]): the Navigator is refreshed only without the second
// argument; its value is not looked at.
void UpdateView(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const bool refreshNavigator = arguments.size() == 1;
  OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).NotifyInstanceChanged(instance, refreshNavigator, nullptr));
}

// change_z_order (drawable, to front, absolute): no view update is sent.
void ChangeZOrder(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  CInstance* drawable = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t toFront = interpreter.GetArgInt(arguments, position);
  const std::int32_t absolute = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).ChangeZOrder(drawable, toFront != 0, absolute != 0));
}

// output_diagram (diagram or drawable, file [, scale]): a BMP image, at scale 1.0 by default.
void OutputDiagram(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* file = interpreter.GetArgString(arguments, position);
  const double scale =
      position < arguments.size() ? interpreter.GetArgReal(arguments, position) : 1.0;
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).OutputDiagram(instance, file, static_cast<float>(scale)));
}

// show_help (page): in the project's help instance, not maximised.
void ShowHelp(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* page = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).ShowHelp(page, false));
}

// help (instance [, page]): a page of the instance's meta-model, by default its type's.
void Help(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* page = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).ShowMetaModelHelp(instance, page, false));
}

constexpr BuiltinRegistration kViewBuiltins[] = {
    {"get_instance_at", &GetInstanceAt},
    {"check_selection", &CheckSelection},
    {"show_view", &ShowView},
    {"scroll_to", &ScrollTo},
    {"selection", &Selection},
    {"update_view", &UpdateView},
    {"change_z_order", &ChangeZOrder},
    {"output_diagram", &OutputDiagram},
    {"show_help", &ShowHelp},
    {"help", &Help},
};

}  // namespace

std::span<const BuiltinRegistration> ViewTmlBuiltins() { return kViewBuiltins; }

}  // namespace zarn
