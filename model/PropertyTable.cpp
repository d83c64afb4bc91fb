// Property tables: adding, finding and copying property definitions.
#include "model/PropertyTable.h"

#include <memory>
#include <new>
#include <string>

namespace zarn {
namespace {

// Tests the second byte of the type code: 0x0100 counts as an array, 0x00FF does not.
bool IsArrayType(value_type_t type) { return (type & 0xFF00u) != 0; }

}  // namespace

CPropertyTable::CPropertyTable() : CTree(false, true, true) {}

CPropertyTable::CPropertyTable(CPropertyTable* parent)
    : CTree(false, true, true), parent_(parent) {}

CPropertyTable::~CPropertyTable() { RemoveAll(); }

int CPropertyTable::Compare(const CObject* a, const CObject* b) const {
  // The casts are unchecked, so the tree may hold only CPropertyDef objects, and a search key must
  // be one too.
  return static_cast<const CPropertyDef*>(a)->CompareName(*static_cast<const CPropertyDef*>(b));
}

CPropertyDef* CPropertyTable::AddBuiltin(std::string_view name, value_type_t type,
                                         PropertyAccessor accessor, bool readOnly) {
  auto def = std::make_unique<CPropertyDef>(std::string(name), type, accessor, readOnly);
  // On a duplicate name def still owns the definition and frees it; ownership passes to the table
  // only after a successful insert.
  if (!InsertOrThrow(def.get(), true)) return nullptr;
  return def.release();
}

error_t CPropertyTable::AddValue(std::string_view name, value_type_t type, bool constant,
                                 CPropertyDef*& out) {
  out = nullptr;
  try {
    auto def = std::make_unique<CPropertyDef>(std::string(name), constant ? 0 : valueSlotCount_,
                                              constant);
    if (def->GetValue()->SetType(type, IsArrayType(type) ? 1 : 0, 0) != 0) return ERR_MEMORY;
    if (!InsertOrThrow(def.get(), true)) return ERR_PROPERTY_EXISTS;
    // Counted only after the insert, so a refused name leaves no gap: with slots 0 and 1 taken, a
    // failed add still leaves 2 for the next.
    if (!constant) ++valueSlotCount_;
    out = def.release();
    return ERR_NONE;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

CPropertyDef* CPropertyTable::Find(std::string_view name) const {
  const CPropertyDef key(name);
  for (const CPropertyTable* table = this; table; table = table->parent_) {
    // The nearest table wins, so a definition here hides one of the same name in a parent.
    if (CTreeNode* node = table->CTree::Find(&key)) return static_cast<CPropertyDef*>(node->item);
  }
  return nullptr;
}

void CPropertyTable::CopyFrom(const CPropertyTable& other) {
  if (&other == this) return;  // emptying first would lose what is to be copied
  // The old definitions are gone from here on, so a throw below leaves a partial copy.
  RemoveAll();
  valueSlotCount_ = 0;
  parent_ = other.parent_;
  for (CTreeNode* pos = other.GetFirstPosition(); pos;) {
    const auto* source = static_cast<const CPropertyDef*>(other.GetNext(pos));
    if (!source->IsValue()) continue;
    CPropertyDef* copy = nullptr;
    const CScriptValue& value = *source->GetValue();
    // AddValue numbers the slots afresh from 0; constants are copied without using one up.
    if (AddValue(source->GetName(), value.Type(), source->IsConstant(), copy) != ERR_NONE ||
        copy->GetValue()->Copy(value) != 0)
      throw std::bad_alloc();
  }
}

}  // namespace zarn
