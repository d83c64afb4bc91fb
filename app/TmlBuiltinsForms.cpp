// The TML builtins over user-defined forms, standard dialog forms, lists and reports: each
// fetches its arguments, runs one document operation and puts its status into `error_code`.
// A form view travels as the handle of its view; the document finds it among its open form
// views before anything reads through it.
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tml;

IDocumentView* AsFormView(void* handle) { return static_cast<IDocumentView*>(handle); }

// The item's node of a form view: FindFormItem's status, out the node.
error_t FindItem(CzARNWin32Doc& document, void* view, const char* item, CFormNode*& out) {
  return document.FindFormItem(AsFormView(view), item, out);
}

// set_item_property (form view, item, property, value [, extra])
void SetItemProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 4, 5);
  std::size_t position = 0;
  void* view = interpreter.GetArgOid(arguments, position);
  const char* item = interpreter.GetArgString(arguments, position);
  const char* property = interpreter.GetArgString(arguments, position);
  const CScriptValue& given = AnyValue(arguments, position);
  const CScriptValue* extra = builtins::OptionalValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CFormNode* node = nullptr;
  error_t status = FindItem(document, view, item, node);
  if (status == ERR_NONE) {
    // The item's handler may normalise what it is given.
    CScriptValue value(given);
    status = document.AccessFormItemProperty(AsFormView(view), node, property, value, extra, true);
  }
  SetStatusResult(interpreter, result, status);
}

// get_item_property (form view, item, property [, extra]): the property's value.
void GetItemProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* view = interpreter.GetArgOid(arguments, position);
  const char* item = interpreter.GetArgString(arguments, position);
  const char* property = interpreter.GetArgString(arguments, position);
  const CScriptValue* extra = builtins::OptionalValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_UNKNOWN)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CFormNode* node = nullptr;
  CScriptValue value;
  error_t status = FindItem(document, view, item, node);
  if (status == ERR_NONE)
    status = document.AccessFormItemProperty(AsFormView(view), node, property, value, extra, false);
  SetReadResult(interpreter, result, status, value);
}

// set_form_property (form view or standard form, property, value [, extra])
void SetFormProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* form = interpreter.GetArgOid(arguments, position);
  const char* property = interpreter.GetArgString(arguments, position);
  const CScriptValue& given = AnyValue(arguments, position);
  const CScriptValue* extra = builtins::OptionalValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CScriptValue value(given);
  SetStatusResult(interpreter, result,
                  Document(interpreter).AccessFormProperty(form, property, value, extra, true));
}

// get_form_property (form view or standard form, property [, extra]): the property's value.
void GetFormProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* form = interpreter.GetArgOid(arguments, position);
  const char* property = interpreter.GetArgString(arguments, position);
  const CScriptValue* extra = builtins::OptionalValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_UNKNOWN)) return;
  CScriptValue value;
  const error_t status =
      Document(interpreter).AccessFormProperty(form, property, value, extra, false);
  SetReadResult(interpreter, result, status, value);
}

// set_grid_cell (form view, item, row, column, text)
void SetGridCell(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 5);
  std::size_t position = 0;
  void* view = interpreter.GetArgOid(arguments, position);
  const char* item = interpreter.GetArgString(arguments, position);
  const std::int32_t row = interpreter.GetArgInt(arguments, position);
  const std::int32_t column = interpreter.GetArgInt(arguments, position);
  const char* text = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CFormNode* node = nullptr;
  error_t status = FindItem(document, view, item, node);
  if (status == ERR_NONE) status = document.SetGridCell(AsFormView(view), node, row, column, text);
  SetStatusResult(interpreter, result, status);
}

// get_grid_cell (form view, item, row, column): the cell's text, empty on failure.
void GetGridCell(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 4);
  std::size_t position = 0;
  void* view = interpreter.GetArgOid(arguments, position);
  const char* item = interpreter.GetArgString(arguments, position);
  const std::int32_t row = interpreter.GetArgInt(arguments, position);
  const std::int32_t column = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_STRING)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CFormNode* node = nullptr;
  std::string text;
  error_t status = FindItem(document, view, item, node);
  if (status == ERR_NONE) status = document.GetGridCell(AsFormView(view), node, row, column, text);
  builtins::SetStringResult(result, status == ERR_NONE ? text : std::string());
  interpreter.SetErrorCode(status);
}

// show_form (instance, form [, modal]): the new form view; null for a standard dialog form,
// which runs at once.
void ShowForm(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* form = interpreter.GetArgString(arguments, position);
  const std::int32_t modal = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  IFormView* view = nullptr;
  const error_t status = Document(interpreter).ShowForm(instance, form, view, modal != 0);
  SetHandleResult(interpreter, result, status, static_cast<IDocumentView*>(view));
}

// delete_form (form view [, discard]): the form closes, writing its data back to its instance
// unless told to discard it.
void DeleteForm(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  void* view = interpreter.GetArgOid(arguments, position);
  const std::int32_t discard = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).DeleteForm(AsFormView(view), discard == 0));
}

// show_list (start, title [, step [, type]]): the user's choice among what the step reaches
// from the start (an instance or a collection); without a step the children, as for
// create_iterator.
void ShowList(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 4);
  std::size_t position = 0;
  void* start = interpreter.GetArgOid(arguments, position);
  const char* title = interpreter.GetArgString(arguments, position);
  const char* step = OptionalString(interpreter, arguments, position);
  const char* typeName = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* chosen = nullptr;
  const error_t status =
      document.ShowList(AsObject(document, start), title, step ? step : "child", typeName, chosen);
  SetHandleResult(interpreter, result, status, chosen);
}

// --- Reports

// print_report (instance, report [, preview])
void PrintReport(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* report = interpreter.GetArgString(arguments, position);
  const std::int32_t preview = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).PrintReport(instance, report, preview != 0));
}

// generate_html (instance, report, file)
void GenerateHtml(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* report = interpreter.GetArgString(arguments, position);
  const char* file = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).GenerateHtml(instance, report, file));
}

constexpr BuiltinRegistration kFormBuiltins[] = {
    {"set_item_property", &SetItemProperty},
    {"get_item_property", &GetItemProperty},
    {"set_form_property", &SetFormProperty},
    {"get_form_property", &GetFormProperty},
    {"set_grid_cell", &SetGridCell},
    {"get_grid_cell", &GetGridCell},
    {"show_form", &ShowForm},
    {"show_list", &ShowList},
    {"delete_form", &DeleteForm},
    {"print_report", &PrintReport},
    {"generate_html", &GenerateHtml},
};

}  // namespace

std::span<const BuiltinRegistration> FormTmlBuiltins() { return kFormBuiltins; }

}  // namespace zarn
