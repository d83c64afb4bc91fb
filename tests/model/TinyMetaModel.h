// A small meta-model for model tests: meta types made directly from the classes that exist,
// over the registry's predefined tables, with named menus and a script program of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/MetaModelRegistry.h"
#include "model/MetaType.h"
#include "script/ScriptProgram.h"

namespace zarn::testing {

class TinyMetaModel : public IMetaModel {
 public:
  explicit TinyMetaModel(std::string name = "TinyModel");
  ~TinyMetaModel() override;

  // A type of that kind (with the kind's predefined table), derived from parent when given.
  CMetaType& AddType(const std::string& name, int kind, CMetaType* parent = nullptr);
  // Takes a type made by the caller (a kind class of a test).
  CMetaType& Adopt(std::unique_ptr<CMetaType> type);
  // A menu that only this meta-model knows; its address is all there is to it.
  CMenuDef* AddMenu(const std::string& name);

  // A user property of type; fails the test when it cannot be added.
  CPropertyDef& AddProperty(CMetaType& type, std::string_view name, value_type_t valueType,
                            bool constant = false);

  const std::string& GetName() const override { return name_; }
  CMetaType* FindType(std::string_view name) const override;
  CMetaType* GetRootLinkType() const override { return rootLink_.get(); }
  CScriptProgram& GetScriptProgram() override { return program_; }
  CMenuDef* FindMenu(std::string_view name) const override;
  std::string GetMenuName(const CMenuDef& menu) const override;

  CMetaModelRegistry registry;

 private:
  struct Menu {
    std::string name;
    std::unique_ptr<char> storage;
  };

  std::string name_;
  std::unique_ptr<CMetaType> rootLink_;
  std::vector<std::unique_ptr<CMetaType>> types_;
  std::vector<Menu> menus_;
  CScriptProgram program_;
};

}  // namespace zarn::testing
