// Creating instances through the document and reaching their properties.
#include <new>

#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/Relationship.h"

namespace zarn {
namespace {

// What parent may hold of kind: a LINK only a diagram, another drawable a diagram or a drawable.
bool AcceptsKind(const CInstance& parent, int kind) {
  if (kind == LINK) return parent.GetKind() == DIAGRAM;
  if (IsDrawableKind(kind)) return parent.GetKind() == DIAGRAM || IsDrawableKind(parent.GetKind());
  return true;
}

}  // namespace

error_t CzARNWin32Doc::CreateInstance(const std::string& typeName, CInstance* parent,
                                      CInstance*& out, bool fireCreateEvent,
                                      bool propertyInstance) {
  out = nullptr;
  if (parent != nullptr && parent == rootLink_.get()) return ERR_IS_ABS_ROOT;
  if (ValidateAttachableInstance(store_, parent, 255) != ERR_NONE) return ERR_INVALID_PARENT;
  if (parent->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  CMetaType* type = parent->GetMetaType()->GetMetaModel()->FindType(typeName);
  if (type == nullptr) return ERR_INVALID_META_NAME;
  if (!AcceptsKind(*parent, type->GetKind())) return ERR_INVALID_PARENT;
  CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
  if (instance == nullptr) return ERR_CREATION;
  if (propertyInstance) instance->SetReferenced(true);
  if (IsDrawableKind(type->GetKind())) StackNewDrawable(*instance, *parent);
  try {
    parent->AddTail(instance);
  } catch (const std::bad_alloc&) {
    delete instance;
    return ERR_CREATION;
  }
  if (const error_t failed = instance->CreatePropertyInstances(); failed != ERR_NONE) {
    if (POSITION position = parent->Find(instance)) parent->RemoveAt(position);
    delete instance;
    return failed;
  }
  parent->SetDocumentModified(true);
  parent->NotifyChanged();
  if (fireCreateEvent) instance->FireEvent(type->GetOnCreate());
  out = instance;
  return ERR_NONE;
}

CLinkRecord* CzARNWin32Doc::FindLinkRecord(const CInstance* topDocument) const {
  return store_.FindByTarget(topDocument);
}

error_t CzARNWin32Doc::AccessProperty(CInstance* instance, const char* name,
                                      CScriptValue& value, bool set) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  const std::string_view property = name ? name : "";
  try {
    if (!set) return instance->GetPropertyValue(property, value);
    if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
    if (const error_t failed = instance->SetPropertyValue(property, value); failed != ERR_NONE)
      return failed;
    instance->SetDocumentModified(true);
    instance->NotifyChanged();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::AccessProperty(void* instance, const char* name, CScriptValue& value,
                                      bool set) {
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  return AccessProperty(static_cast<CInstance*>(instance), name, value, set);
}

}  // namespace zarn
