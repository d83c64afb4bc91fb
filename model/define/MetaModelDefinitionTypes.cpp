// Definition operations on meta types: user properties, type-level values and computed
// relationships with their navigation steps.
#include <memory>
#include <new>
#include <string>

#include "model/MetaModel.h"
#include "model/PropertyDef.h"
#include "model/define/MetaModelDefinition.h"
#include "model/nav/NavQuery.h"

namespace zarn {

namespace {

std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

CMetaType* CMetaModelDefinition::DefinableType(void* handle) const {
  // Membership first: only then is the handle known to be a type, and it is cast, not read.
  return metaModel_.HasDefinableType(handle) ? static_cast<CMetaType*>(handle) : nullptr;
}

error_t CMetaModelDefinition::CreateProperty(void* type, const char* name,
                                             const char* valueType, bool constant) {
  CMetaType* owner = DefinableType(type);
  if (owner == nullptr) return ERR_ILLEGAL_META_TYPE;
  if (TextOf(name).empty()) return ERR_INVALID_PROPERTY_NAME;
  value_type_t code = 0;
  CMetaType* valueMetaType = nullptr;
  if (!ParseValueTypeName(TextOf(valueType), code, false)) {
    valueMetaType = metaModel_.FindType(TextOf(valueType));
    if (valueMetaType == nullptr) return ERR_INVALID_PROPERTY_TYPE;
    code = SV_OID;
    constant = false;
  }
  try {
    CPropertyDef* definition = nullptr;
    error_t error = owner->AddValueProperty(name, code, constant, definition);
    if (error != ERR_NONE) return error;
    // An instance-valued property's value names its declared type until it has an instance.
    if (valueMetaType != nullptr) definition->GetValue()->SetOid(valueMetaType);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::SetTypeProperty(void* type, const char* name,
                                              const CScriptValue& value) {
  return metaModel_.SetTypeProperty(type, name, value);
}

// --- Computed relationships ----------------------------------------------------------------

error_t CMetaModelDefinition::CreateComputedRel(void* type, const char* name, int flag,
                                                CNamedObList*& out) {
  out = nullptr;
  CMetaType* owner = DefinableType(type);
  if (owner == nullptr) return ERR_ILLEGAL_META_TYPE;
  nav_step_kind_t keyword{};
  const std::string relName(TextOf(name));
  if (relName.empty() || ParseNavStepKeyword(relName, keyword) ||
      owner->HasComputedRelName(relName)) {
    return ERR_ILLEGAL_REL_NAME;
  }
  try {
    out = owner->AddComputedRel(relName, flag != 0 ? 1 : 0);
  } catch (const std::bad_alloc&) {
    out = nullptr;
  }
  return out != nullptr ? ERR_NONE : ERR_CREATION;
}

CNamedObList* CMetaModelDefinition::OwnedComputedRel(void* handle) const {
  // FindComputedRelOwner compares the handle with the lists the types hold, by address.
  auto* list = static_cast<CNamedObList*>(handle);
  return metaModel_.FindComputedRelOwner(list) != nullptr ? list : nullptr;
}

error_t CMetaModelDefinition::CheckFilter(void* filter, CMetaType*& type) const {
  type = nullptr;
  if (filter == nullptr) return ERR_NONE;
  type = DefinableType(filter);
  return type != nullptr ? ERR_NONE : ERR_ILLEGAL_META_TYPE;
}

error_t CMetaModelDefinition::AppendStep(CNamedObList& computedRel, int kind, CMetaType* filter,
                                         CNamedObList* nested, CMetaType* relationshipType) {
  try {
    auto step = std::make_unique<CNavStepSpec>(static_cast<nav_step_kind_t>(kind), filter,
                                               nested, relationshipType, nullptr);
    // A failed append is reported too: the step would be missing without a word.
    if (AddTailNoThrow(computedRel, step.get()) == nullptr) return ERR_CREATION;
    step.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::AddRelSpec(void* computedRel, const char* name, void* filter) {
  CMetaType* filterType = nullptr;
  if (error_t error = CheckFilter(filter, filterType); error != ERR_NONE) return error;
  CNamedObList* list = OwnedComputedRel(computedRel);
  if (list == nullptr) return ERR_ILLEGAL_REL_ID;
  const std::string_view stepName = TextOf(name);
  if (stepName.empty()) return ERR_ILLEGAL_REL_NAME;
  nav_step_kind_t kind{};
  if (ParseNavStepKeyword(stepName, kind)) {
    return AppendStep(*list, kind, filterType, nullptr, nullptr);
  }
  bool byInverse = false;
  CMetaType* relationshipType = metaModel_.FindRelationshipType(stepName, byInverse);
  if (relationshipType == nullptr) return ERR_ILLEGAL_REL_NAME;
  return AppendStep(*list, byInverse ? NAV_TYPED_SOURCES : NAV_TARGETS, filterType, nullptr,
                    relationshipType);
}

error_t CMetaModelDefinition::AddComputedRelSpec(void* computedRel, void* other, void* filter) {
  CMetaType* filterType = nullptr;
  if (error_t error = CheckFilter(filter, filterType); error != ERR_NONE) return error;
  CNamedObList* list = OwnedComputedRel(computedRel);
  if (list == nullptr) return ERR_ILLEGAL_REL_ID;
  auto* called = static_cast<CNamedObList*>(other);
  bool accepted = false;
  if (list->GetValue() == 0) {
    // A path may call itself, but only behind a first step of its own.
    accepted = OwnedComputedRel(other) != nullptr && !(called == list && list->IsEmpty());
  } else {
    const CMetaType* owner = metaModel_.FindComputedRelOwner(list);
    accepted = called != list && owner != nullptr && owner->OwnsComputedRel(called);
  }
  if (!accepted) return ERR_ILLEGAL_REL_ID;
  // Only now is the other handle known to be a computed relationship of this meta-model.
  const int kind = called->GetValue() != 0 ? NAV_ALTERNATIVES : NAV_PATH;
  return AppendStep(*list, kind, filterType, called, nullptr);
}

}  // namespace zarn
