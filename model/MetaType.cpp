// Meta types: construction from a parent type, property lookup and definition, defaults,
// type-level writes, computed relationships and the instances of OBJECT types.
#include "model/MetaType.h"

#include <memory>
#include <new>
#include <utility>

#include "model/Instance.h"

namespace zarn {

// Unknown on either side counts as a match, so a caller that goes on to store the value must test
// for unknown itself, as SetTypeProperty does.
bool ValueTypeMatches(const CScriptValue& given, const CScriptValue& expected) {
  if (given.IsUnknown() || expected.IsUnknown()) return true;
  return given.SameShape(expected);
}

// Takes a snapshot of the parent's settings; later changes to the parent's fields do not reach
// this type. The default name comes from the top of the chain: with a root type "Node", a child
// "Leaf" and its children all start with "Node".
CMetaType::CMetaType(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable, int kind)
    : metaModel_(metaModel),
      typeName_(std::move(typeName)),
      kind_(kind),
      parentType_(parentType),
      predefinedTable_(predefinedTable) {
  if (parentType_ == nullptr) {
    defaultName_ = typeName_;
    return;
  }
  const CMetaType& parent = *parentType_;
  defaultName_ = parent.defaultName_;
  onCreate_ = parent.onCreate_;
  onDelete_ = parent.onDelete_;
  onUpdate_ = parent.onUpdate_;
  onPaste_ = parent.onPaste_;
  inTree_ = parent.inTree_;
  delete_ = parent.delete_;
  icon_ = parent.icon_;
  treeMenu_ = parent.treeMenu_;
  actionMenu_ = parent.actionMenu_;
  // Only a display name set explicitly on the parent is inherited.
  const std::string& inherited =
      parent.prettyName_.empty() ? parent.typeName_ : parent.prettyName_;
  // With a parent type "TBox" shown as "Box", the child gets "Box". If the parent has no display
  // name, inherited equals "TBox" and the child's stays empty.
  if (inherited != parent.typeName_) prettyName_ = inherited;
  // FindProperty does not climb the parent chain, so this copy is what makes inherited properties
  // visible on the child.
  ownTable_.CopyFrom(parent.ownTable_);
}

CMetaType::~CMetaType() = default;

// A type is a kind of itself; a null argument gives false.
bool CMetaType::IsKindOf(const CMetaType* type) const {
  for (const CMetaType* t = this; t; t = t->parentType_) {
    if (t == type) return true;
  }
  return false;
}

bool CMetaType::IsRootLinkType() const {
  return metaModel_ != nullptr && metaModel_->GetRootLinkType() == this;
}

CPropertyDef* CMetaType::FindProperty(std::string_view name) const {
  if (CPropertyDef* own = ownTable_.Find(name)) return own;
  // The hidden root-link type has no predefined table: its lookups simply miss.
  return predefinedTable_ ? predefinedTable_->Find(name) : nullptr;
}

error_t CMetaType::AddValueProperty(std::string_view name, value_type_t type, bool constant,
                                    CPropertyDef*& out) {
  out = nullptr;
  // The check covers the predefined table too, so a new property cannot hide a built-in one. On a
  // duplicate, out stays null.
  if (FindProperty(name)) return ERR_PROPERTY_EXISTS;
  return ownTable_.AddValue(name, type, constant, out);
}

// Takes the non-constant value properties in table order, the same filter and order as
// FindDefaultValues, so an index means the same property in both. With value a, constant b and
// value c, two slots receive a and c, and the result is 2.
int CMetaType::CollectDefaultValues(std::span<CScriptValue> values) const {
  std::size_t copied = 0;
  for (CTreeNode* pos = ownTable_.GetFirstPosition(); pos && copied < values.size();) {
    const auto* def = static_cast<const CPropertyDef*>(ownTable_.GetNext(pos));
    if (!def->IsValue() || def->IsConstant()) continue;
    // Stopping at the first failed copy keeps the count honest: the slots below it are all filled.
    if (values[copied].Copy(*def->GetValue()) != ERR_NONE) break;
    ++copied;
  }
  return static_cast<int>(copied);
}

int CMetaType::FindDefaultValues(std::span<const CScriptValue*> defaults) const {
  std::size_t found = 0;
  for (CTreeNode* pos = ownTable_.GetFirstPosition(); pos && found < defaults.size();) {
    const auto* def = static_cast<const CPropertyDef*>(ownTable_.GetNext(pos));
    if (!def->IsValue() || def->IsConstant()) continue;
    // Hands out pointers into the definitions, not copies, so they are good only while those
    // definitions exist.
    defaults[found++] = def->GetValue();
  }
  return static_cast<int>(found);
}

error_t CMetaType::SetTypeProperty(std::string_view name, const CScriptValue& value) {
  CPropertyDef* def = FindProperty(name);
  if (def == nullptr) return ERR_INVALID_PROPERTY_NAME;
  if (def->IsBuiltin()) {
    const value_type_t type = def->GetValueType();
    // Built only for its shape, to compare the given value against the built-in's declared type.
    CScriptValue expected(type, (type & SV_ARRAY_MASK) ? 1 : 0, 0);
    if (!ValueTypeMatches(value, expected)) return ERR_INVALID_PROPERTY_TYPE;
    // A value whose type only a run would know changes nothing.
    if (value.IsUnknown()) return ERR_NONE;
    // A copy, as accessors may normalise what they are given.
    CScriptValue given(value);
    // Read-only only binds instances: this is how type-kept values such as scripts are set.
    return InvokeAccessor(*def, given, nullptr, true);
  }
  CScriptValue& stored = *def->GetValue();
  // Tested before the shape, so object references are refused even when the given value is
  // unknown.
  if (stored.Type() & SV_OID) return ERR_SET_CONSTANT_PROPERTY;
  if (!ValueTypeMatches(value, stored)) return ERR_INVALID_PROPERTY_TYPE;
  // Unknown passed the match above; without this stop it would overwrite the stored default.
  if (value.IsUnknown()) return ERR_NONE;
  return static_cast<error_t>(stored.Copy(value));
}

// The list object is released to the type only after the append worked; otherwise it is freed and
// null returned. Names are not checked for duplicates here.
CNamedObList* CMetaType::AddComputedRel(const std::string& name, int flag) {
  auto list = std::make_unique<CNamedObList>(name, flag);
  if (AddTailNoThrow(computedRels_, list.get()) == nullptr) return nullptr;
  return list.release();
}

// Searches from this type upwards, so the nearest definition hides an ancestor's of the same name.
CNamedObList* CMetaType::FindComputedRel(const std::string& name) const {
  for (const CMetaType* t = this; t; t = t->parentType_) {
    // Every member is a computed relationship this class appended.
    if (CNamedList* found = t->computedRels_.FindByName(name))
      return static_cast<CNamedObList*>(found);
  }
  return nullptr;
}

bool CMetaType::HasComputedRelName(const std::string& name) const {
  // Looks at this type alone, unlike FindComputedRel, so a name used only by an ancestor counts as
  // free.
  return computedRels_.FindByName(name) != nullptr;
}

bool CMetaType::OwnsComputedRel(const CNamedObList* list) const {
  if (list == nullptr) return false;
  for (const CMetaType* t = this; t; t = t->parentType_) {
    if (t->computedRels_.Find(list)) return true;
  }
  return false;
}

// Reports failure as null instead of an exception, so callers must check the result. The owner
// comes from home alone; without a home the instance is built with a null owner.
CInstance* CMetaType::CreateInstance(CInstance* parent, CInstance* home) {
  try {
    return new CInstance(this, parent, home ? home->GetOwner() : nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const CzARNPLError&) {
    return nullptr;  // no document above parent counts oids
  }
}

int CMetaType::ResolveReferences(CInstance* instance, int flags) {
  return instance ? instance->ResolvePropertyReferences(flags) : 0;
}

}  // namespace zarn
