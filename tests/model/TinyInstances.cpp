// The test instance classes' factories and the test project document.
#include "TinyInstances.h"

#include <new>

namespace zarn::testing {

// Creates test instances by way of their meta types. TinyOwner finds the type by name in the
// parent's meta-model and calls its factory, then attaches the instance, creates its property
// instances and fires the create event, in that order. The factories turn a CzARNPLError into
// null, which TinyOwner reports as ERR_CREATION.
CInstance* TinyDocumentType::CreateInstance(CInstance* parent, CInstance* home) {
  try {
    return new TinyDocument(this, parent, home, home ? home->GetOwner() : nullptr);
  } catch (const CzARNPLError&) {
    return nullptr;
  }
}

CInstance* TinyRelationshipType::CreateInstance(CInstance* parent, CInstance* home) {
  try {
    return new TinyRelationship(this, parent, home ? home->GetOwner() : nullptr);
  } catch (const CzARNPLError&) {
    return nullptr;
  }
}

error_t TinyOwner::CreateInstance(const std::string& typeName, CInstance* parent,
                                  CInstance*& out, bool fireCreateEvent, bool propertyInstance) {
  out = nullptr;
  // Logged before failWith is checked, so refused requests show up too, for example "create Foo
  // property event".
  log.push_back("create " + typeName + (propertyInstance ? " property" : "") +
                (fireCreateEvent ? " event" : ""));
  if (failWith != ERR_NONE) return failWith;
  CMetaType* type = parent->GetMetaType()->GetMetaModel()->FindType(typeName);
  if (type == nullptr) return ERR_INVALID_META_NAME;
  CInstance* created = type->CreateInstance(parent, parent->GetHomeDocument());
  if (created == nullptr) return ERR_CREATION;
  if (propertyInstance) created->SetReferenced(true);
  parent->AddTail(created);
  if (const error_t error = created->CreatePropertyInstances()) return error;
  if (fireCreateEvent) created->FireEvent(type->GetOnCreate());
  // Set last, so the caller sees null after each error return.
  out = created;
  return ERR_NONE;
}

}  // namespace zarn::testing
