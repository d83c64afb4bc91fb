// Property definitions: the built-in ones that the program implements (named by an accessor id)
// and the user properties of a meta type (a value slot and its default or constant value), and
// the value-type names with which scripts write a property's type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/PropertyAccessor.h"
#include "platform/Object.h"
#include "script/ScriptValue.h"

namespace zarn {

// The type bits of a property's values: those of CScriptValue.
using value_type_t = std::uint32_t;

// One property that a script can read or write on an instance, or set on its meta type. A
// built-in definition names the accessor that the meta type runs and the value type; a value
// definition holds the instance's slot index and the value new instances start from.
class CPropertyDef : public CObject {
 public:
  enum : std::uint32_t { kBuiltin = 1, kValue = 2, kReadOnly = 4 };

  // A built-in definition; readOnly keeps instances from setting it.
  CPropertyDef(std::string name, value_type_t type, PropertyAccessor accessor, bool readOnly);
  // A value definition with an empty value (the table gives it its type); a constant has no
  // slot of its own.
  CPropertyDef(std::string name, int slot, bool constant);
  ~CPropertyDef() override;
  CPropertyDef(const CPropertyDef&) = delete;
  CPropertyDef& operator=(const CPropertyDef&) = delete;

  // The names compared as unsigned bytes; a proper prefix orders first.
  int CompareName(const CPropertyDef& other) const;

  std::uint32_t GetFlags() const { return flags_; }
  bool IsBuiltin() const { return (flags_ & kBuiltin) != 0; }
  bool IsValue() const { return (flags_ & kValue) != 0; }
  // Built-in: instances cannot set it. Value: a constant.
  bool IsReadOnly() const { return (flags_ & kReadOnly) != 0; }
  bool IsConstant() const { return IsValue() && IsReadOnly(); }
  const std::string& GetName() const { return name_; }

  // Built-in form only.
  PropertyAccessor GetAccessor() const { return accessor_; }
  value_type_t GetValueType() const { return type_; }

  // Value form only: the slot in each instance's value array (0 for a constant), and the
  // default or constant value (null on a built-in definition).
  int GetSlot() const { return slot_; }
  CScriptValue* GetValue() const { return value_.get(); }

 private:
  friend class CPropertyTable;
  // A search key: a name and nothing else.
  explicit CPropertyDef(std::string_view name);

  std::uint32_t flags_ = 0;
  std::string name_;
  PropertyAccessor accessor_ = PropertyAccessor::kNone;
  value_type_t type_ = 0;
  int slot_ = 0;
  std::unique_ptr<CScriptValue> value_;
};

// The type code of a value-type name ("int", "string", "date[]", ...); "oid" only when allowOid.
// False, with out untouched, for any other name: the names are exact and case-sensitive.
bool ParseValueTypeName(std::string_view name, value_type_t& out, bool allowOid);

}  // namespace zarn
