// open_project, save_project, close_project, set_project_mode, create_link_to_project,
// create_sub_project and create_sub_project_via_dialog: the linked projects of the open one.
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tml;

// open_project (relationship [, edit]): without the INT the project opens in the mode of the
// relationship's own document.
void OpenProject(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  CInstance* relationship = AsInstance(interpreter.GetArgOid(arguments, position));
  const bool inheritMode = arguments.size() == 1;
  const bool edit = OptionalInt(interpreter, arguments, position, 0) != 0;
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CInstance* root = nullptr;
  const error_t status =
      Document(interpreter).OpenSubProject(relationship, root, inheritMode, edit);
  SetHandleResult(interpreter, result, status, root);
}

// save_project (root)
void SaveProject(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  CInstance* root = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).SaveProjectRoot(root));
}

// close_project (root)
void CloseProject(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  CInstance* root = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  // A script waiting under this one (a text received while a modal form waits) returns to the
  // project: the project stays open until it has.
  const bool held = root != nullptr && root == document.GetProjectRoot() &&
                    CzARNWin32Doc::IsScriptWaiting(1);
  SetStatusResult(interpreter, result, held ? ERR_CLOSE : document.CloseProjectRoot(root));
}

// set_project_mode (root, edit): the reopened root after switching to edit, else null.
void SetProjectMode(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* root = AsInstance(interpreter.GetArgOid(arguments, position));
  const bool edit = interpreter.GetArgInt(arguments, position) != 0;
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CInstance* reopened = nullptr;
  const error_t status = Document(interpreter).SetProjectMode(root, edit, reopened);
  SetHandleResult(interpreter, result, status, reopened);
}

// create_link_to_project (parent): null when nothing was picked.
void CreateLinkToProject(CScriptInterpreter& interpreter, CArgList& arguments,
                         CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* relationship = nullptr;
  const error_t status = document.CreateLinkToProject(parent, relationship);
  SetHandleResult(interpreter, result, status, relationship);
  NotifyOnSuccess(document, status, parent, true);
}

// create_sub_project (parent, project name, root type [, meta-model name])
void CreateSubProject(CScriptInterpreter& interpreter, CArgList& arguments,
                      CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* name = interpreter.GetArgString(arguments, position);
  const char* rootType = interpreter.GetArgString(arguments, position);
  const char* metaModel = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* root = nullptr;
  const error_t status = document.CreateSubProject(parent, name, metaModel, rootType, root);
  SetHandleResult(interpreter, result, status, root);
  NotifyOnSuccess(document, status, parent, true);
}

// create_sub_project_via_dialog (parent [, type filter]): null when nothing was chosen.
void CreateSubProjectViaDialog(CScriptInterpreter& interpreter, CArgList& arguments,
                               CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* filter = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* root = nullptr;
  const error_t status = document.CreateSubProjectViaDialog(parent, filter, root);
  SetHandleResult(interpreter, result, status, root);
  NotifyOnSuccess(document, status, parent, true);
}

constexpr BuiltinRegistration kProjectBuiltins[] = {
    {"open_project", &OpenProject},
    {"save_project", &SaveProject},
    {"close_project", &CloseProject},
    {"set_project_mode", &SetProjectMode},
    {"create_link_to_project", &CreateLinkToProject},
    {"create_sub_project", &CreateSubProject},
    {"create_sub_project_via_dialog", &CreateSubProjectViaDialog},
};

}  // namespace

std::span<const BuiltinRegistration> ProjectTmlBuiltins() { return kProjectBuiltins; }

}  // namespace zarn
