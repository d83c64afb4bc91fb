// create, clone, create_rel, the embedded pair, create_via_diagram, add_lb_item, exec, spawn,
// the property pair, set_pos, the two deletes, open_url, instance_valid, is_kind_of, is_null,
// null and db_extract.
#include <new>
#include <string>
#include <vector>

#include "app/ShellErrors.h"
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"
#include "model/Instance.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

using namespace tml;

// create (parent, type): a new instance with its property instances and creation event.
void Create(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // The count is settled before the first fetch, because the getters below take whatever sits at
  // position and rely on it being there.
  RequireCount(arguments, 2);
  std::size_t position = 0;
  // Each getter moves position on to the next argument, so the fetches must stay in the order in
  // which the script writes its arguments.
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* type = interpreter.GetArgString(arguments, position);
  // When CheckOnly answers true the handler ends here with nothing but the result type, SV_OID,
  // handed over. Anything that touches the document has to stay below this line, or a mere check
  // would create instances.
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* made = nullptr;
  // The script names the parent first and the type second, while the document takes them the other
  // way round.
  const error_t status = document.CreateInstance(type, parent, made, true, false);
  SetHandleResult(interpreter, result, status, made);
  // The parent is announced rather than the new instance, since it is the parent's list of
  // children that has grown; the true makes the Navigator relist it.
  NotifyOnSuccess(document, status, parent, true);
}

// clone (instance, new parent)
void Clone(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* copy = nullptr;
  const error_t status = document.Clone(instance, parent, copy);
  SetHandleResult(interpreter, result, status, copy);
  // Only the new parent gains a child. The place the original hangs in is unchanged, so it needs
  // no repaint.
  NotifyOnSuccess(document, status, parent, true);
}

// create_rel (source, target [, type])
void CreateRel(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* source = AsInstance(interpreter.GetArgOid(arguments, position));
  CInstance* target = AsInstance(interpreter.GetArgOid(arguments, position));
  // With two arguments OptionalString yields null, and that null goes on to CreateRelationship as
  // the type.
  const char* type = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* relationship = nullptr;
  const error_t status = document.CreateRelationship(source, target, type, relationship);
  SetHandleResult(interpreter, result, status, relationship);
  // The source end is the one announced; this handler sends no notification for the target.
  NotifyOnSuccess(document, status, source, true);
}

// create_embedded (instance, text, text): embedded relationships are not supported.
void CreateEmbedded(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  // The three fetched values are dropped because CreateEmbedded takes the script values
  // themselves. The calls still put each argument through its typed getter, in order, before the
  // CheckOnly return.
  interpreter.GetArgOid(arguments, position);
  interpreter.GetArgString(arguments, position);
  interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CInstance* made = nullptr;
  // Indexing 0 to 2 directly relies on the exact count of three required at the top. No
  // notification follows, unlike in the other creating handlers.
  const error_t status =
      Document(interpreter).CreateEmbedded(*arguments[0], *arguments[1], *arguments[2], made);
  SetHandleResult(interpreter, result, status, made);
}

// remove_embedded (instance, instance)
void RemoveEmbedded(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  // As in CreateEmbedded, the getters are called for their handling of the arguments and not for
  // their values; the document receives the script values.
  interpreter.GetArgOid(arguments, position);
  interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Document(interpreter).RemoveEmbedded(*arguments[0], *arguments[1]));
}

// create_via_diagram (parent, type [, source [, flag]]): the user places the new drawable; null
// when the placement is cancelled.
void CreateViaDiagram(CScriptInterpreter& interpreter, CArgList& arguments,
                      CScriptValue& result) {
  RequireCount(arguments, 2, 4);
  std::size_t position = 0;
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* type = interpreter.GetArgString(arguments, position);
  // Source and flag are optional from the right: a flag can only be given together with a source,
  // because position reaches the fourth argument only after the third. With two arguments the flag
  // is 0.
  CInstance* source = AsInstance(OptionalOid(interpreter, arguments, position));
  const std::int32_t flag = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* made = nullptr;
  const error_t status = document.CreateViaDiagram(type, parent, source, flag, made);
  SetHandleResult(interpreter, result, status, made);
  // The status alone does not decide here. A cancelled placement yields no drawable, so without
  // this test the parent could be repainted and relisted although nothing was added to it.
  if (made != nullptr) NotifyOnSuccess(document, status, parent, true);
}

// add_lb_item (list, text)
void AddLbItem(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* list = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* text = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* item = nullptr;
  // The document takes the text before the list, the reverse of the script's order.
  const error_t status = document.AddListBoxItem(text, list, item);
  SetHandleResult(interpreter, result, status, item);
  // The list is announced, not the item, because the views that show the list have to pick up its
  // new entry.
  NotifyOnSuccess(document, status, list, true);
}

// exec (instance, script text): the text runs as an event handler of the instance.
void Exec(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* text = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  // The script gets only the status of the run. This handler sends no notification of its own for
  // what the text may change.
  SetStatusResult(interpreter, result, Document(interpreter).ExecScript(instance, text));
}

// spawn (program, wait, arguments...)
void Spawn(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // There is no upper limit on the arguments, so the minimum of two, program and wait, is tested
  // by hand instead of through RequireCount.
  if (arguments.size() < 2) throw CzARNPLError(ERR_PARAMETER_COUNT);
  std::size_t position = 0;
  std::vector<std::string> vector;
  error_t status = ERR_NONE;
  // Both the collecting of the strings and the launch can run out of memory; either way bad_alloc
  // turns into ERR_CREATION, an ordinary status for the script. Other exceptions, such as a
  // CzARNPLError, pass through this block.
  try {
    vector.emplace_back(interpreter.GetArgString(arguments, position));
    const bool wait = interpreter.GetArgInt(arguments, position) != 0;
    // The wait flag is skipped in the collected list. For example, spawn ("a", 1, "b", "c") leaves
    // the vector as a, b, c with wait true, and with exactly two arguments the loop does not run,
    // so the vector holds the program alone. The loop ends only because GetArgString advances
    // position.
    while (position < arguments.size()) {
      vector.emplace_back(interpreter.GetArgString(arguments, position));
    }
    // The check comes after the loop so that the trailing arguments have also gone through
    // GetArgString. This return leaves the function, not just the try block, so no status is
    // stored.
    if (CheckOnly(interpreter, result, SV_INTEGER)) return;
    status = Document(interpreter).SpawnProgram(vector, wait);
  } catch (const std::bad_alloc&) {
    status = ERR_CREATION;
  }
  SetStatusResult(interpreter, result, status);
}

// set_property (instance, dotted path, value)
void SetProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* path = interpreter.GetArgString(arguments, position);
  // After two fetches position is 2, the third argument. It is taken as a raw script value, with
  // no typed getter, because the type it needs depends on the property that the path leads to.
  CScriptValue& value = *arguments[position];
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  // The last argument picks the direction: true writes value into the property, while GetProperty
  // passes false to read through the same function.
  const error_t status = document.AccessPropertyByPath(instance, path, value, true);
  SetStatusResult(interpreter, result, status);
  // The views repaint but the Navigator is not relisted, as the false says: no instance was added
  // or removed.
  NotifyOnSuccess(document, status, instance, false);
}

// get_property (instance, dotted path): the value, of whatever type the property has.
void GetProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* path = interpreter.GetArgString(arguments, position);
  // The type of the property is not known before the path is followed, so SV_UNKNOWN is declared
  // instead of a fixed type.
  if (CheckOnly(interpreter, result, SV_UNKNOWN)) return;
  // The read goes into a local value, so that a failed one never reaches the script: SetReadResult
  // then gives INTEGER 0 in its place.
  CScriptValue value;
  const error_t status = Document(interpreter).AccessPropertyByPath(instance, path, value, false);
  SetReadResult(interpreter, result, status, value);
}

// set_pos (drawable, x, y [, width, height]): three arguments only move it.
void SetPos(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  // Four arguments are refused, since a width without a height would leave the size half given.
  RequireCountOf(arguments, {3, 5});
  std::size_t position = 0;
  CInstance* drawable = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t x = interpreter.GetArgInt(arguments, position);
  const std::int32_t y = interpreter.GetArgInt(arguments, position);
  // -1 stands for a size that was not given: set_pos (d, 10, 20) hands 10, 20, -1, -1 to the
  // document. A script that writes -1 itself is indistinguishable from one that leaves the size
  // out.
  const std::int32_t width = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t height = OptionalInt(interpreter, arguments, position, -1);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  const error_t status = document.SetInstancePosition(drawable, x, y, width, height);
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, drawable, false);
}

// delete_instance (instance): the checks come before the announcement, so a refused delete
// leaves the windows and forms that show the instance open.
void DeleteInstance(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  // The handle comes from the script and may be stale or null. It has to pass this check before
  // IsRootLink and GetParent below dereference it; AsInstance is a bare cast and tests nothing.
  error_t status = ValidateInstance(document.GetStore(), handle, 255);
  CInstance* instance = AsInstance(handle);
  CInstance* parent = nullptr;
  // The status test must stay on the left, because the short circuit is what keeps IsRootLink from
  // being called on a handle that failed validation.
  if (status == ERR_NONE && instance->IsRootLink()) status = ERR_IS_ABS_ROOT;
  if (status == ERR_NONE) {
    // The parent is read before the delete, as the instance can no longer be asked for it
    // afterwards. After a refusal by the checks above it stays null, and the failed status keeps
    // NotifyOnSuccess from acting.
    parent = instance->GetParent();
    status = document.DeleteInstance(instance, true);
  }
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, parent, true);
}

// delete_children (instance): only the children that go are announced.
void DeleteChildren(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  error_t status = ValidateInstance(document.GetStore(), handle, 255);
  if (status == ERR_NONE) status = document.DeleteChildren(AsInstance(handle), true);
  SetStatusResult(interpreter, result, status);
  // Unlike in DeleteInstance, the handle itself can be announced after the deletion, because the
  // instance it names stays and only loses children.
  NotifyOnSuccess(document, status, AsInstance(handle), true);
}

// open_url (URL text or instance)
void OpenUrl(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  const CScriptValue& argument = *arguments[0];
  // The argument may have either of two types, so its type is asked for first instead of calling a
  // getter meant for one of them.
  const bool isText = ArgumentHasType(interpreter, argument, SV_STRING);
  if (!isText && !ArgumentHasType(interpreter, argument, SV_OID)) {
    // The throw comes before the CheckOnly return, so a wrong type is reported during a check as
    // well.
    throw CzARNPLError(ERR_PARAMETER_TYPE);
  }
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  // Text goes straight to the shell, whose result has to be converted into an error code. An
  // instance goes through the document, which already returns one.
  const error_t status = isText ? ShellExecuteErrorToCode(Shell().Open(argument.GetString()))
                                : Document(interpreter).OpenUrl(AsInstance(argument.GetOid()));
  SetStatusResult(interpreter, result, status);
}

// instance_valid (handle): a live instance of an open project.
void InstanceValid(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_BOOL)) return;
  // A failed validation is the answer false and not an error, so the status is only compared and
  // this handler does not store it in the error code.
  Require(result.SetBool(ValidateInstance(Document(interpreter).GetStore(), handle, 255) ==
                         ERR_NONE));
}

// is_kind_of (instance, type): 1 for the type itself or one of its ancestors.
void IsKindOf(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* type = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  bool kind = false;
  const error_t status = Document(interpreter).IsKindOf(instance, type, kind);
  // 0 means either that the type does not match or that the question failed, for instance with
  // status other than ERR_NONE and kind still false. A script tells the two apart by the error
  // code set on the next line.
  Require(result.SetInteger(status == ERR_NONE && kind ? 1 : 0));
  interpreter.SetErrorCode(status);
}

// is_null (handle)
void IsNull(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  // Only the pointer is compared and no document is needed. A handle to a deleted instance is not
  // null and gives 0 here; instance_valid is the call that detects it.
  Require(result.SetInteger(handle == nullptr ? 1 : 0));
}

// null ()
void Null(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  // This gives scripts a null handle to pass on or compare with, the value for which is_null
  // answers 1.
  Require(result.SetOid(nullptr));
}

constexpr const char* kExtractionFailure = "An error occurred during the data extraction process";

// db_extract (parent): a failure is reported by its box alone, so `error_code` stays 0 and no
// second box follows.
void DbExtract(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  CInstance* parent = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* database = nullptr;
  const error_t status = ExtractDbMetaData(document, parent, database);
  // The box comes before the result is stored, so the script continues only once the user has
  // closed it.
  if (status != ERR_NONE) AppMessageBox(kExtractionFailure, MB_OK | MB_ICONSTOP);
  // SetOid is called directly because SetHandleResult would also take the status. The database is
  // handed out only on success, even if the extraction had already filled the pointer when it
  // failed.
  Require(result.SetOid(status == ERR_NONE ? database : nullptr));
  NotifyOnSuccess(document, status, parent, true);
}

// The handlers are local to this file, so an entry here is what makes one reachable under its
// script name. Handlers share one signature, which lets the table hold plain function pointers.
constexpr BuiltinRegistration kInstanceBuiltins[] = {
    {"create", &Create},
    {"clone", &Clone},
    {"create_rel", &CreateRel},
    {"create_embedded", &CreateEmbedded},
    {"remove_embedded", &RemoveEmbedded},
    {"create_via_diagram", &CreateViaDiagram},
    {"add_lb_item", &AddLbItem},
    {"exec", &Exec},
    {"spawn", &Spawn},
    {"set_property", &SetProperty},
    {"get_property", &GetProperty},
    {"set_pos", &SetPos},
    {"delete_instance", &DeleteInstance},
    {"delete_children", &DeleteChildren},
    {"open_url", &OpenUrl},
    {"instance_valid", &InstanceValid},
    {"is_kind_of", &IsKindOf},
    {"is_null", &IsNull},
    {"null", &Null},
    {"db_extract", &DbExtract},
};

}  // namespace

// The span only views the table, which has static storage and therefore outlives every caller. Its
// length follows from the array, so a new entry needs no count to be adjusted.
std::span<const BuiltinRegistration> InstanceTmlBuiltins() { return kInstanceBuiltins; }

}  // namespace zarn
