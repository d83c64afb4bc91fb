// What the forms ask of the project document: the way from an object to its document, the
// live properties of open forms' items and the iterators their exchanges walk.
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

error_t CzARNWin32Doc::CreateIterator(CInstance*, const char*, CMetaType*, const char*, bool,
                                      CNavQuery*& out) {
  out = nullptr;
  return ERR_ILLEGAL_FORM_VIEW;
}

error_t CzARNWin32Doc::GetNextInstance(CNavQuery*, CInstance*& out) {
  out = nullptr;
  return ERR_ILLEGAL_POSITION_ITERATOR;
}

error_t CzARNWin32Doc::DeleteIterator(CNavQuery*) { return ERR_ILLEGAL_POSITION_ITERATOR; }

}  // namespace zarn
