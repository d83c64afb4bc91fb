// The name-keyed tables of property definitions: a meta type's user properties and the
// predefined tables of built-in ones, chained so that a lookup falls through to a parent table.
#pragma once

#include <string_view>

#include "base/Tree.h"
#include "base/zARNPLError.h"
#include "model/PropertyDef.h"

namespace zarn {

// Property definitions ordered by name (tree order) and by when they were added (insertion
// order), owned by the table. Names are unique within one table; a parent table (not owned)
// answers the names this one lacks. Non-constant value definitions get the slots 0, 1, ... in
// the order they are added.
class CPropertyTable : public CTree {
 public:
  CPropertyTable();
  explicit CPropertyTable(CPropertyTable* parent);
  ~CPropertyTable() override;

  int Compare(const CObject* a, const CObject* b) const override;

  // A built-in definition appended to the table; null (and nothing added) when the name is
  // already in this table. Memory exhaustion throws std::bad_alloc.
  CPropertyDef* AddBuiltin(std::string_view name, value_type_t type, PropertyAccessor accessor,
                           bool readOnly);
  // A value definition whose value gets the property's type (one element for an array type).
  // Only this table is searched for the name. 178 when it is already here, 1 when the value
  // cannot be allocated, 85 for any other memory failure; out is null then.
  error_t AddValue(std::string_view name, value_type_t type, bool constant, CPropertyDef*& out);

  // The definition of name here, else in the parent chain; null when no table has it.
  CPropertyDef* Find(std::string_view name) const;

  // Makes this table a copy of other's value definitions (same slots, values and parent).
  // Memory exhaustion throws std::bad_alloc.
  void CopyFrom(const CPropertyTable& other);

  int GetValueSlotCount() const { return valueSlotCount_; }
  CPropertyTable* GetParent() const { return parent_; }

 private:
  int valueSlotCount_ = 0;
  CPropertyTable* parent_ = nullptr;
};

}  // namespace zarn
