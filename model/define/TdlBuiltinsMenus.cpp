// The TDL builtins of menus and toolbars: the definitions, their options, sub-menus and
// separators.
#include "model/MenuDef.h"
#include "model/define/TdlBuiltins.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tdl;

// Shared body of create_menu and create_toolbar, which differ only in the isMenu they pass. It
// reads the name, leaves early when the call is only checked, and otherwise gives the status and
// the new definition to SetHandleResult, so both kinds reach the script as a handle.
void CreateDefinition(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result,
                      bool isMenu) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  // Keep this ahead of Definition, which throws 2 when the program has no meta-model: a call that
  // is only checked must get by with its arguments and the result type.
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  // Null at first, so that a create that fails without setting it leaves no stray pointer for
  // SetHandleResult.
  CMenuDef* made = nullptr;
  const error_t status =
      isMenu ? definition.CreateMenu(name, made) : definition.CreateToolbar(name, made);
  SetHandleResult(interpreter, result, status, made);
}

// create_menu (name)
void CreateMenu(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  CreateDefinition(interpreter, arguments, result, true);
}

// create_toolbar (name)
void CreateToolbar(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  CreateDefinition(interpreter, arguments, result, false);
}

// create_menu_opt (menu): a separator; (menu, image, text, handler or sub-menu, [read-only
// flag, [pre-condition]]): an option.
void CreateMenuOpt(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // Two or three arguments are refused, since an option needs its image, text and handler
  // together.
  RequireCountOf(arguments, {1, 4, 5, 6});
  std::size_t position = 0;
  void* menu = interpreter.GetArgOid(arguments, position);
  if (arguments.size() == 1) {
    if (CheckOnly(interpreter, result, SV_INTEGER)) return;
    SetStatusResult(interpreter, result, Definition(interpreter).AddSeparator(menu, true));
    return;
  }
  const std::int32_t image = interpreter.GetArgInt(arguments, position);
  const char* text = interpreter.GetArgString(arguments, position);
  // Read without a fixed type because two are valid here: a string is a handler script, an OID a
  // sub-menu. The test below turns down the rest, and does so before CheckOnly, so a checked call
  // reports a wrong type too.
  const CScriptValue& handler = AnyValue(arguments, position);
  const bool script = handler.IsString();
  if (!script && !ArgumentHasType(interpreter, handler, SV_OID)) {
    throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  // With four arguments position stands at 4 here, past the last one, so the flag falls back to 0
  // and the option is not read-only.
  const bool readOnly = OptionalInt(interpreter, arguments, position, 0) != 0;
  const char* precondition = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  // The type found above decides which getter runs, so GetString is reached only for a string and
  // GetOid only for a handle.
  const error_t status =
      script ? definition.AddMenuOption(menu, text, handler.GetString(), readOnly, precondition,
                                        image)
             : definition.AddSubMenuOption(menu, text, handler.GetOid(), readOnly,
                                           precondition, image);
  SetStatusResult(interpreter, result, status);
}

// create_toolbar_opt (toolbar): a separator; (toolbar, image, tool tip, handler, [read-only
// flag, [pre-condition]]): a button.
void CreateToolbarOpt(CScriptInterpreter& interpreter, CArgList& arguments,
                      CScriptValue& result) {
  RequireCountOf(arguments, {1, 4, 5, 6});
  std::size_t position = 0;
  void* toolbar = interpreter.GetArgOid(arguments, position);
  if (arguments.size() == 1) {
    if (CheckOnly(interpreter, result, SV_INTEGER)) return;
    // The same AddSeparator as for menus; false says that the handle is a toolbar.
    SetStatusResult(interpreter, result, Definition(interpreter).AddSeparator(toolbar, false));
    return;
  }
  const std::int32_t image = interpreter.GetArgInt(arguments, position);
  const char* toolTip = interpreter.GetArgString(arguments, position);
  // Unlike a menu option, a button takes only text as its handler: there is no sub-menu form,
  // hence no type choice.
  const char* handler = interpreter.GetArgString(arguments, position);
  const bool readOnly = OptionalInt(interpreter, arguments, position, 0) != 0;
  const char* precondition = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Definition(interpreter).AddToolbarOption(toolbar, image, toolTip, handler,
                                                           readOnly, precondition));
}

// Ties each script name to its handler. The handlers are local to this file, so one without a row
// here cannot be called from a script.
constexpr BuiltinRegistration kMenuBuiltins[] = {
    {"create_menu", &CreateMenu},
    {"create_menu_opt", &CreateMenuOpt},
    {"create_toolbar", &CreateToolbar},
    {"create_toolbar_opt", &CreateToolbarOpt},
};

}  // namespace

std::span<const BuiltinRegistration> MenuTdlBuiltins() { return kMenuBuiltins; }

}  // namespace zarn
