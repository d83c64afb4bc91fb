// What the forms ask of the project document: the way from an object to its document and the
// live properties of open forms' items.
#include "app/zARNWin32Doc.h"

#include "model/Instance.h"
#include "script/ScriptProgram.h"

namespace zarn {

IFormDocument* CzARNWin32Doc::OfFormObject(CInstance& object) {
  CScriptProgram* program = object.GetMetaModelProgram();
  return program != nullptr ? dynamic_cast<CzARNWin32Doc*>(program->GetModel()) : nullptr;
}

error_t CzARNWin32Doc::AccessFormItemProperty(IDocumentView*, CFormNode*, const char*,
                                              CScriptValue&, const CScriptValue*, bool) {
  return ERR_ILLEGAL_FORM_VIEW;
}

}  // namespace zarn
