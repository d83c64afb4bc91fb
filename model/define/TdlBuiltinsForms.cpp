// The TDL builtins of forms and reports: user forms with their items, geometry, properties
// and data exchange, standard dialog forms, and reports with their bands and band items.
#include "model/define/TdlBuiltins.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tdl;

// create_form (name, [standard dialog kind])
void CreateForm(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  // Each read takes the argument at position and moves it on, so the reads must stay in the order
  // the script passes them.
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  const char* kind = OptionalString(interpreter, arguments, position);
  // The arguments are read before this test, so check mode goes through them too. It must precede
  // Definition, which throws when the current program has no meta-model, and the operation itself,
  // which would change one.
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* form = nullptr;
  // The definition object is a temporary bound to the current program's meta-model; it lives just
  // for this call.
  const error_t status = Definition(interpreter).CreateForm(name, kind, form);
  // A refused operation is not thrown here: its status goes on together with the handle, which
  // starts as null.
  SetHandleResult(interpreter, result, status, form);
}

// create_form_item (form, name, kind, [parent item name])
void CreateFormItem(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  // The handle is taken as a bare address and not read in this handler; it goes to the operation
  // as it came.
  void* form = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  const char* kind = interpreter.GetArgString(arguments, position);
  // The parent is given by item name, not by handle, unlike the parent band of create_band.
  const char* parent = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* item = nullptr;
  const error_t status = Definition(interpreter).CreateFormItem(form, name, kind, parent, item);
  SetHandleResult(interpreter, result, status, item);
}

// item_property and form_property (object, name, value, [second value])
void DefinitionProperty(CScriptInterpreter& interpreter, CArgList& arguments,
                        CScriptValue& result, bool ofForm) {
  // One body serves both builtins, so their argument rules cannot drift apart; ofForm only picks
  // the operation at the end.
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* object = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  // The value keeps whatever type the script gave it and reaches the operation unconverted. The
  // second one is a pointer because it may be left out.
  const CScriptValue& value = AnyValue(arguments, position);
  const CScriptValue* second = OptionalValue(arguments, position);
  // These builtins answer with a status, hence an integer in check mode, where the create builtins
  // announce an object handle.
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  const error_t status = ofForm ? definition.FormProperty(object, name, value, second)
                                : definition.ItemProperty(object, name, value, second);
  SetStatusResult(interpreter, result, status);
}

void ItemProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // The builtin table stores plain function pointers with three parameters, so the flag has to be
  // fixed in a small wrapper like this one.
  DefinitionProperty(interpreter, arguments, result, false);
}

void FormProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  DefinitionProperty(interpreter, arguments, result, true);
}

// set_item_DX and set_form_DX (object, property, object property path, direction,
// [collection step, [element type name]])
void DataExchange(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result,
                  bool ofForm) {
  RequireCount(arguments, 4, 6);
  std::size_t position = 0;
  void* object = interpreter.GetArgOid(arguments, position);
  const char* property = interpreter.GetArgString(arguments, position);
  const char* path = interpreter.GetArgString(arguments, position);
  const char direction = interpreter.GetArgChar(arguments, position);
  // Optional arguments go by place: with five arguments the fifth is the collection step, so an
  // element type can be given only after a step.
  const char* step = OptionalString(interpreter, arguments, position);
  const char* elementType = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  // Both operations take the same six arguments in the same order; a change to one call has to be
  // made in the other.
  const error_t status =
      ofForm ? definition.SetFormDX(object, property, path, direction, step, elementType)
             : definition.SetItemDX(object, property, path, direction, step, elementType);
  SetStatusResult(interpreter, result, status);
}

void SetItemDX(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  DataExchange(interpreter, arguments, result, false);
}

void SetFormDX(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  DataExchange(interpreter, arguments, result, true);
}

// set_item_geometry and set_form_geometry (object, x, y, width, height)
void Geometry(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result,
              bool ofForm) {
  // All four numbers are required, so a script cannot change just the position or just the size.
  RequireCount(arguments, 5);
  std::size_t position = 0;
  void* object = interpreter.GetArgOid(arguments, position);
  std::int32_t box[4] = {};
  // Fills the box in script order: (form, 10, 20, 200, 100) gives x 10, y 20, width 200 and height
  // 100. No range is checked here; the values go to the operation as read.
  for (std::int32_t& field : box) field = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  const error_t status =
      ofForm ? definition.SetFormGeometry(object, box[0], box[1], box[2], box[3])
             : definition.SetItemGeometry(object, box[0], box[1], box[2], box[3]);
  SetStatusResult(interpreter, result, status);
}

void SetItemGeometry(CScriptInterpreter& interpreter, CArgList& arguments,
                     CScriptValue& result) {
  Geometry(interpreter, arguments, result, false);
}

void SetFormGeometry(CScriptInterpreter& interpreter, CArgList& arguments,
                     CScriptValue& result) {
  Geometry(interpreter, arguments, result, true);
}

// create_report (name)
void CreateReport(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  // Leaving here in check mode means no report is made, so a script can be checked without adding
  // to the meta-model.
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* report = nullptr;
  const error_t status = Definition(interpreter).CreateReport(name, report);
  SetHandleResult(interpreter, result, status, report);
}

// create_band (report, kind, [parent band])
void CreateBand(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* report = interpreter.GetArgOid(arguments, position);
  const char* kind = interpreter.GetArgString(arguments, position);
  // The parent is the last argument and is read as a handle, so it must come after the report and
  // the kind.
  void* parent = OptionalOid(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* band = nullptr;
  // Both handles go on unread, and whether the parent suits the report is not examined in this
  // handler.
  const error_t status = Definition(interpreter).CreateBand(report, kind, parent, band);
  SetHandleResult(interpreter, result, status, band);
}

// create_band_item (band, kind)
void CreateBandItem(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  // An item hangs on a band, not on the report, so the script needs the handle that create_band
  // gave it.
  void* band = interpreter.GetArgOid(arguments, position);
  const char* kind = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* item = nullptr;
  const error_t status = Definition(interpreter).CreateBandItem(band, kind, item);
  SetHandleResult(interpreter, result, status, item);
}

// set_band_property and set_band_item_property (object, name, value)
void BandProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result,
                  bool ofItem) {
  // Exactly three arguments: unlike item_property and form_property, there is no second value.
  RequireCount(arguments, 3);
  std::size_t position = 0;
  void* object = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  const CScriptValue& value = AnyValue(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  // The flag is true for the item here, while in the form handlers above true stands for the
  // owning form; mind this when copying a wrapper.
  const error_t status = ofItem ? definition.SetBandItemProperty(object, name, value)
                                : definition.SetBandProperty(object, name, value);
  SetStatusResult(interpreter, result, status);
}

void SetBandProperty(CScriptInterpreter& interpreter, CArgList& arguments,
                     CScriptValue& result) {
  BandProperty(interpreter, arguments, result, false);
}

void SetBandItemProperty(CScriptInterpreter& interpreter, CArgList& arguments,
                         CScriptValue& result) {
  BandProperty(interpreter, arguments, result, true);
}

// These are 13 of the 34 TDL builtins. The strings are the names scripts call, so renaming one
// breaks the scripts that use it; each pair of object and item builtins needs its own wrapper,
// since the flag cannot be stored here.
constexpr BuiltinRegistration kFormBuiltins[] = {
    {"item_property", &ItemProperty},
    {"form_property", &FormProperty},
    {"create_form", &CreateForm},
    {"create_form_item", &CreateFormItem},
    {"set_item_DX", &SetItemDX},
    {"set_form_DX", &SetFormDX},
    {"set_item_geometry", &SetItemGeometry},
    {"set_form_geometry", &SetFormGeometry},
    {"create_report", &CreateReport},
    {"create_band", &CreateBand},
    {"set_band_property", &SetBandProperty},
    {"create_band_item", &CreateBandItem},
    {"set_band_item_property", &SetBandItemProperty},
};

}  // namespace

// The span points at the table without copying it. That is sound because the table has static
// storage and lasts as long as the program.
std::span<const BuiltinRegistration> FormTdlBuiltins() { return kFormBuiltins; }

}  // namespace zarn
