// The accessor tables of the kind meta types (which member operation of a kind class reads and
// writes each built-in property of its kind's rows) and the accessor shapes they share.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "base/zARNPLError.h"
#include "model/Instance.h"
#include "model/PropertyAccessor.h"
#include "script/ScriptValue.h"

namespace zarn {

// One row of a kind class's table: the accessor id and the member that implements it, called
// with (value, set flag, instance or null) as every accessor is.
template <typename Class>
struct KindAccessor {
  using Member = error_t (Class::*)(CScriptValue&, bool, CInstance*);
  PropertyAccessor id;
  Member member;
};

// The member of table that implements id; null when the kind class does not own the row.
template <typename Class>
typename KindAccessor<Class>::Member FindKindAccessor(std::span<const KindAccessor<Class>> table,
                                                      PropertyAccessor id) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const KindAccessor<Class>& row) { return row.id == id; });
  return found == table.end() ? nullptr : found->member;
}

// A text value; 1 when memory runs out.
inline error_t PutStringValue(CScriptValue& value, const std::string& text) {
  value.SetString(text.c_str());
  return value.IsString() ? ERR_NONE : ERR_MEMORY;
}

// A text that an instance holds through Interface and its type keeps as the default of new
// instances: read or written on the instance, written at type level. 87 for an instance of a
// class without Interface.
template <typename Interface>
error_t AccessInstanceText(std::string& typeDefault, const std::string& (Interface::*get)() const,
                           void (Interface::*put)(const std::string&), CScriptValue& value,
                           bool set, CInstance* instance) {
  if (instance == nullptr) {
    if (set) typeDefault = value.GetString();
    return ERR_NONE;
  }
  auto* holder = dynamic_cast<Interface*>(instance);
  if (holder == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutStringValue(value, (holder->*get)());
  (holder->*put)(value.GetString());
  return ERR_NONE;
}

}  // namespace zarn
