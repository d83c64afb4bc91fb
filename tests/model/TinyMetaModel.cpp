// The small meta-model of the model tests.
#include "TinyMetaModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarn::testing {

// Holds a small set of meta types and menus in memory and answers lookups by name or address.
// Types are owned through pointers, so references given out by AddType and Adopt stay valid as the
// list grows. The root link type is kept outside that list, which is why FindType tests it
// separately and first.
TinyMetaModel::TinyMetaModel(std::string name)
    : name_(std::move(name)),
      rootLink_(std::make_unique<CMetaType>("'#!$&*()@", nullptr, this, nullptr,
                                            REMOTE_HETERO_REL)) {}

TinyMetaModel::~TinyMetaModel() = default;

CMetaType& TinyMetaModel::AddType(const std::string& name, int kind, CMetaType* parent) {
  return Adopt(std::make_unique<CMetaType>(name, parent, this, registry.GetTableOfKind(kind),
                                           kind));
}

CMetaType& TinyMetaModel::Adopt(std::unique_ptr<CMetaType> type) {
  types_.push_back(std::move(type));
  return *types_.back();
}

CMenuDef* TinyMetaModel::AddMenu(const std::string& name) {
  // The one-character allocation supplies a distinct address that does not move when menus_ grows.
  menus_.push_back({name, std::make_unique<char>()});
  // Never dereferenced: the model only hands menus back to the meta-model by address.
  return reinterpret_cast<CMenuDef*>(menus_.back().storage.get());
}

CPropertyDef& TinyMetaModel::AddProperty(CMetaType& type, std::string_view name,
                                         value_type_t valueType, bool constant) {
  CPropertyDef* def = nullptr;
  const error_t error = type.AddValueProperty(name, valueType, constant, def);
  EXPECT_EQ(error, ERR_NONE) << name;
  // EXPECT_EQ records a failure but carries on, so the throw is what prevents a null dereference
  // below.
  if (def == nullptr) throw std::runtime_error("property not added");
  return *def;
}

CMetaType* TinyMetaModel::FindType(std::string_view name) const {
  if (name == rootLink_->GetTypeName()) return rootLink_.get();
  // With duplicate names, the type added first is found.
  for (const auto& type : types_) {
    if (type->GetTypeName() == name) return type.get();
  }
  return nullptr;
}

CMenuDef* TinyMetaModel::FindMenu(std::string_view name) const {
  for (const Menu& menu : menus_) {
    if (menu.name == name) return reinterpret_cast<CMenuDef*>(menu.storage.get());
  }
  return nullptr;
}

std::string TinyMetaModel::GetMenuName(const CMenuDef& menu) const {
  for (const Menu& entry : menus_) {
    // Compares addresses only, so a menu from elsewhere yields "?".
    if (reinterpret_cast<const CMenuDef*>(entry.storage.get()) == &menu) return entry.name;
  }
  return "?";
}

}  // namespace zarn::testing
