// Registration of the TML builtins, the helpers their handlers share, and the seam of database
// extraction.
#include "app/TmlBuiltins.h"

#include "app/TmlBuiltinsSupport.h"

namespace zarn {

namespace tml {

// Serves the script handlers: it finds the document behind the running program, or throws,
// converts untyped handles to objects and back, and stores a result along with its error code. A
// failed call still gets a result, the integer 0. Database extraction goes through one function
// pointer shared by all documents.
CzARNWin32Doc& Document(CScriptInterpreter& interpreter) {
  CScriptProgram* program = interpreter.GetCurrentProgram();
  auto* document =
      program != nullptr ? dynamic_cast<CzARNWin32Doc*>(program->GetModel()) : nullptr;
  if (document == nullptr) throw CzARNPLError(ERR_EXCEPTION);
  return *document;
}

CObject* AsObject(const CzARNWin32Doc& document, void* handle) {
  if (document.GetCollectionKind(handle) != 0) return static_cast<CObject*>(handle);
  return AsInstance(handle);
}

void* AsHandle(const CzARNWin32Doc& document, CObject* object) {
  if (object == nullptr || document.GetCollectionKind(object) != 0) return object;
  // A void pointer keeps no type, and the CInstance address may differ from that of its CObject
  // base, hence the cast before the conversion.
  return static_cast<CInstance*>(object);
}

void SetCountResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                    std::int32_t value) {
  Require(result.SetInteger(status == ERR_NONE ? value : 0));
  interpreter.SetErrorCode(status);
}

void SetReadResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                   const CScriptValue& value) {
  // An unknown or typeless value with ERR_NONE also gives 0, with no error set.
  Require(status == ERR_NONE && !value.IsUnknown() && value.Type() != 0 ? result.Copy(value)
                                                                       : result.SetInteger(0));
  interpreter.SetErrorCode(status);
}

void NotifyOnSuccess(CzARNWin32Doc& document, error_t status, CInstance* instance,
                     bool refreshNavigator) {
  if (status == ERR_NONE) document.NotifyInstanceChanged(instance, refreshNavigator, nullptr);
}

}  // namespace tml

namespace {

error_t NoDatabase(CzARNWin32Doc&, CInstance*, CInstance*& out) {
  out = nullptr;
  return ERR_DATABASE_ACCESS;
}

// Never null: SetDbMetaDataExtractor stores NoDatabase in place of null, so the call needs no
// check.
DbMetaDataExtractor g_extractor = &NoDatabase;

}  // namespace

error_t ExtractDbMetaData(CzARNWin32Doc& document, CInstance* parent, CInstance*& out) {
  out = nullptr;
  return g_extractor(document, parent, out);
}

DbMetaDataExtractor SetDbMetaDataExtractor(DbMetaDataExtractor extractor) {
  // The default is reported as null, so handing the returned value back restores the previous
  // state.
  DbMetaDataExtractor previous = g_extractor == &NoDatabase ? nullptr : g_extractor;
  g_extractor = extractor != nullptr ? extractor : &NoDatabase;
  return previous;
}

bool RegisterTmlBuiltins(CScriptInterpreter& interpreter) {
  bool registered = true;
  for (auto theme : {InstanceTmlBuiltins(), ProjectTmlBuiltins(), UtilityTmlBuiltins(),
                     DiagramTmlBuiltins(), ViewTmlBuiltins(),
                     CollectionTmlBuiltins(), FormTmlBuiltins()}) {
    // The call stands left of && so that one failed theme does not keep the later ones from
    // registering.
    registered = interpreter.RegisterBuiltins(theme) && registered;
  }
  return registered;
}

}  // namespace zarn
