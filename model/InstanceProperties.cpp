// Instance properties: reading and writing by name, the value slots, and the instances that
// hold instance-valued properties.
#include "model/Instance.h"

#include <new>

namespace zarn {
namespace {

CScriptValue ValueOfType(value_type_t type) {
  return CScriptValue(type, (type & SV_ARRAY_MASK) ? 1 : 0, 0);
}

}  // namespace

bool CInstance::IsInstanceSlot(int slot) const {
  // Without links no slot was made instance-valued, and none becomes one later.
  return slot >= 0 && static_cast<std::size_t>(slot) < links_.size() &&
         (values_[slot].Type() & SV_OID) != 0;
}

CScriptValue* CInstance::GetSlotValue(int slot) {
  if (slot < 0 || slot >= GetSlotCount() || IsInstanceSlot(slot)) return nullptr;
  return &values_[slot];
}

CInstance* CInstance::GetSlotInstance(int slot) const {
  if (!IsInstanceSlot(slot) || !links_[slot].resolved) return nullptr;
  // A property instance that is gone reads as none, never as a stale handle.
  void* instance = values_[slot].GetOid();
  return IsValidPointer(instance) ? static_cast<CInstance*>(instance) : nullptr;
}

std::uint32_t CInstance::GetSlotOid(int slot) const {
  if (!IsInstanceSlot(slot)) return 0;
  if (const CInstance* instance = GetSlotInstance(slot)) return instance->GetOid();
  return links_[slot].resolved ? 0 : links_[slot].storedOid;
}

void CInstance::SetSlotOid(int slot, std::uint32_t oid) {
  if (!IsInstanceSlot(slot)) return;
  values_[slot].SetOid(nullptr);
  links_[slot].storedOid = oid;
  links_[slot].resolved = false;
}

CMetaType* CInstance::GetSlotDeclaredType(int slot) const {
  return IsInstanceSlot(slot) ? links_[slot].declaredType : nullptr;
}

const CScriptValue* CInstance::SlotOf(const CPropertyDef& definition) const {
  // A property added to the type after this instance was made has no slot here.
  const int slot = definition.GetSlot();
  return slot >= 0 && slot < GetSlotCount() ? &values_[slot] : nullptr;
}

error_t CInstance::GetPropertyValue(std::string_view name, CScriptValue& value) {
  try {
    const CPropertyDef* def = metaType_->FindProperty(name);
    if (def == nullptr) return ERR_INVALID_PROPERTY_NAME;
    if (def->IsBuiltin()) return metaType_->InvokeAccessor(*def, value, this, false);
    if (def->IsConstant()) return static_cast<error_t>(value.Copy(*def->GetValue()));
    const CScriptValue* slot = SlotOf(*def);
    if (slot == nullptr) return ERR_INVALID_PROPERTY_NAME;
    const int index = def->GetSlot();
    if (IsInstanceSlot(index)) return static_cast<error_t>(value.SetOid(GetSlotInstance(index)));
    return static_cast<error_t>(value.Copy(*slot));
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t CInstance::SetPropertyValue(std::string_view name, const CScriptValue& value) {
  try {
    const CPropertyDef* def = metaType_->FindProperty(name);
    if (def == nullptr) return ERR_INVALID_PROPERTY_NAME;
    if (def->IsReadOnly()) return ERR_SET_CONSTANT_PROPERTY;
    if (def->IsBuiltin()) {
      if (!ValueTypeMatches(value, ValueOfType(def->GetValueType())))
        return ERR_INVALID_PROPERTY_TYPE;
      if (value.IsUnknown()) return ERR_NONE;
      CScriptValue given(value);
      return metaType_->InvokeAccessor(*def, given, this, true);
    }
    if (def->GetValue()->Type() & SV_OID) return ERR_SET_CONSTANT_PROPERTY;
    if (!ValueTypeMatches(value, *def->GetValue())) return ERR_INVALID_PROPERTY_TYPE;
    if (SlotOf(*def) == nullptr) return ERR_INVALID_PROPERTY_NAME;
    if (value.IsUnknown()) return ERR_NONE;
    return static_cast<error_t>(values_[def->GetSlot()].Copy(value));
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t CInstance::CreatePropertyInstances() {
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    if (!IsInstanceSlot(slot)) continue;
    const CMetaType* type = links_[slot].declaredType;
    if (owner_ == nullptr || type == nullptr) return ERR_CREATION;
    CInstance* created = nullptr;
    const error_t error = owner_->CreateInstance(type->GetTypeName(), this, created, true, true);
    if (error != ERR_NONE) return error;
    if (created == nullptr) return ERR_CREATION;
    created->SetReferenced(true);
    values_[slot].SetOid(created);
    links_[slot].resolved = true;
    links_[slot].storedOid = 0;
  }
  return ERR_NONE;
}

int CInstance::ResolvePropertyReferences(int flags) {
  // Without links no slot is instance-valued; most instances of a large project have none.
  if (links_.empty()) return 0;
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    if (!IsInstanceSlot(slot) || links_[slot].resolved) continue;
    const std::uint32_t oid = links_[slot].storedOid;
    CInstance* found = (flags & 2) ? FindByOldOid(oid) : FindByOid(oid);
    // An oid that names nothing here leaves the slot unresolved: it reads as none.
    if (oid == 0 || found == nullptr) continue;
    values_[slot].SetOid(found);
    links_[slot].resolved = true;
    found->SetReferenced(true);
  }
  return 0;
}

}  // namespace zarn
