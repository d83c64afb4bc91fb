// Property definitions and the value-type names.
#include "model/PropertyDef.h"

#include <algorithm>
#include <utility>

namespace zarn {

CPropertyDef::CPropertyDef(std::string name, value_type_t type, PropertyAccessor accessor,
                           bool readOnly)
    : flags_(kBuiltin | (readOnly ? kReadOnly : 0u)),
      name_(std::move(name)),
      accessor_(accessor),
      type_(type) {}

CPropertyDef::CPropertyDef(std::string name, int slot, bool constant)
    : flags_(kValue | (constant ? kReadOnly : 0u)),
      name_(std::move(name)),
      slot_(slot),
      value_(std::make_unique<CScriptValue>()) {}

CPropertyDef::CPropertyDef(std::string_view name) : name_(name) {}

CPropertyDef::~CPropertyDef() = default;

int CPropertyDef::CompareName(const CPropertyDef& other) const {
  // std::string compares as unsigned char; a name holding a NUL ends there, as a text does.
  const std::string_view a(name_.c_str());
  const std::string_view b(other.name_.c_str());
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

namespace {

struct ValueTypeName {
  const char* name;
  value_type_t type;
};

// Tested in this order; "oid" is last and only for callers that allow it.
constexpr ValueTypeName kValueTypeNames[] = {
    {"int", 0x1},        {"int[]", 0x10100},  {"bool", 0x40},     {"bool[]", 0x14000},
    {"real", 0x2},       {"real[]", 0x10200}, {"date", 0x10},     {"date[]", 0x11000},
    {"char", 0x4},       {"string", 0x10400}, {"char[]", 0x10400},
};

}  // namespace

bool ParseValueTypeName(std::string_view name, value_type_t& out, bool allowOid) {
  const auto* found = std::find_if(std::begin(kValueTypeNames), std::end(kValueTypeNames),
                                   [&](const ValueTypeName& entry) { return name == entry.name; });
  if (found != std::end(kValueTypeNames)) {
    out = found->type;
    return true;
  }
  if (allowOid && name == "oid") {
    out = 0x8;
    return true;
  }
  return false;
}

}  // namespace zarn
