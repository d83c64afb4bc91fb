// Stand-ins for the kind meta types' tests: instance classes that implement the kinds' seams
// and record what their meta types ask, factory slots filled for one test, a project owner,
// and a small meta-model that also keeps toolbars.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TinyMetaModel.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaDocumentTypes.h"
#include "support/ScriptValues.h"

namespace zarn::testing {

// Supplies the test doubles around which a kind's meta type can be exercised: an owner that
// refuses every creation, instances that serve an interface from public fields or log the calls
// made on it, and a meta-model with toolbars. A test gives an instantiation of MakeFake to a
// ScopedFactory, so that creating an instance of that kind yields the chosen fake while the scope
// lives. The test then sets or reads the fake's fields directly. Toolbars are mere addresses that
// stand for definitions, so they may be compared and named but not used as definitions.
class FakeOwner final : public IInstanceOwner {
 public:
  // Clearing out before failing keeps a caller from going on with an old pointer.
  error_t CreateInstance(const std::string&, CInstance*, CInstance*& out, bool, bool) override {
    out = nullptr;
    return ERR_CREATION;
  }
  CLinkRecord* FindLinkRecord(const CInstance*) const override { return nullptr; }
};

// Every fake takes what a factory is given, and keeps home.
class FakeInstance : public CInstance {
 public:
  FakeInstance(CMetaType* type, CInstance* parent, CInstance* home, IInstanceOwner* owner)
      : CInstance(type, parent, owner), home(home) {}
  // Kept here because the base constructor takes only type, parent and owner; the pointer is not
  // owned.
  CInstance* home;
};

class FakeDocument : public FakeInstance, public IDocumentMenus {
 public:
  using FakeInstance::FakeInstance;
  CMenuDef* GetRootMenu() const override { return rootMenu; }
  CMenuDef* GetRootToolBar() const override { return rootToolBar; }
  CMenuDef* rootMenu = nullptr;
  CMenuDef* rootToolBar = nullptr;
};

class FakeTextBox : public FakeDocument, public ITextBoxFields {
 public:
  using FakeDocument::FakeDocument;
  const std::string& GetFont() const override { return font; }
  const std::string& GetUrl() const override { return url; }
  const std::string& GetBody() const override { return body; }
  const std::string& GetTitle() const override { return title; }
  const std::string& GetScript() const override { return script; }
  void SetFont(const std::string& text) override { font = text; }
  void SetUrl(const std::string& text) override { url = text; }
  void SetBody(const std::string& text) override { body = text; }
  void SetTitle(const std::string& text) override { title = text; }
  void SetScript(const std::string& text) override { script = text; }
  // The getters return references to these strings, so a reference already taken shows a later Set
  // call and ends with the fake.
  std::string font, url, body, title, script;
};

// Serves both TEXT and TEXT_TAG.
class FakeText : public FakeInstance, public ITextContent, public ITextTagVisibility {
 public:
  using FakeInstance::FakeInstance;
  const std::string& GetText() const override { return text; }
  void SetText(const std::string& value) override { text = value; }
  bool IsVisible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }
  std::string text;
  bool visible = false;
};

class FakeValue : public FakeInstance, public IValueContent {
 public:
  using FakeInstance::FakeInstance;
  // Only logs the request, so repeated types stay in the list in call order and no content is
  // converted.
  void Retype(value_type_t type) override { retypes.push_back(type); }
  std::vector<value_type_t> retypes;
};

// Records, in order, every operation its meta type forwards: "resolve <flags>", "deleted",
// "updated", "lose", "changed".
class FakeRelationship : public FakeInstance,
                         public IRelationshipOperations,
                         public IRemoteRelationshipOperations {
 public:
  using FakeInstance::FakeInstance;
  CInstance* GetRelationshipTarget() const override { return target; }
  // ResolveTarget(3) logs "resolve 3", in the same list as the calls that go through Record.
  void ResolveTarget(int flags) override { calls.push_back("resolve " + std::to_string(flags)); }
  int FireTargetDeleted() override { return Record("deleted"); }
  int FireTargetUpdated() override { return Record("updated"); }
  int LoseTarget() override { return Record("lose"); }
  int TargetChanged() override { return Record("changed"); }
  CInstance* target = nullptr;
  std::vector<std::string> calls;

 private:
  // Reports 0 for each operation, so a test tells them apart by the log and not by the result.
  int Record(const char* call) {
    calls.emplace_back(call);
    return 0;
  }
};

// The fake comes from new and is returned as a raw pointer; nothing here deletes it, so the
// receiver must take it over.
template <typename Fake>
CInstance* MakeFake(CMetaType& type, CInstance* parent, CInstance* home, IInstanceOwner* owner) {
  return new Fake(&type, parent, home, owner);
}

// Fills one factory slot while it lives.
class ScopedFactory {
 public:
  // Filling the slot yields its former factory, which is kept for the destructor.
  ScopedFactory(int kind, InstanceFactory factory)
      : kind_(kind), previous_(SetInstanceFactory(kind, factory)) {}
  // Scopes on the same kind must end in reverse order of their start, or an older factory would be
  // put back over a newer one.
  ~ScopedFactory() { SetInstanceFactory(kind_, previous_); }
  // A copy would put the former factory back a second time.
  ScopedFactory(const ScopedFactory&) = delete;
  ScopedFactory& operator=(const ScopedFactory&) = delete;

 private:
  int kind_;
  InstanceFactory previous_;
};

// The small meta-model, with toolbars besides its menus.
class ToolBarMetaModel : public TinyMetaModel, public IMetaModelToolBars {
 public:
  // Allocates one char just to get a unique address. The address stays valid as the vector grows,
  // since moving an entry moves the unique_ptr and not the char.
  CMenuDef* AddToolBar(const std::string& name) {
    toolBars_.push_back({name, std::make_unique<char>()});
    return reinterpret_cast<CMenuDef*>(toolBars_.back().storage.get());
  }
  // Names are compared exactly, and the first of two equal names wins.
  CMenuDef* FindToolBar(std::string_view name) const override {
    for (const Entry& entry : toolBars_) {
      if (entry.name == name) return reinterpret_cast<CMenuDef*>(entry.storage.get());
    }
    return nullptr;
  }
  // Looks for the address among the toolbars without reading through it; whatever is not a toolbar
  // is left to the base class.
  std::string GetMenuName(const CMenuDef& menu) const override {
    for (const Entry& entry : toolBars_) {
      if (reinterpret_cast<const CMenuDef*>(entry.storage.get()) == &menu) return entry.name;
    }
    return TinyMetaModel::GetMenuName(menu);
  }

  // A kind class's type over the registry's table of its kind.
  template <typename Type>
  Type& Make(const std::string& name, int kind, CMetaType* parent = nullptr) {
    // Adopt returns a reference that must be cast back to Type, which is sound because the object
    // was just made as a Type. Nothing checks that Type fits kind, so the caller must pair them.
    return static_cast<Type&>(
        Adopt(std::make_unique<Type>(name, parent, this, registry.GetTableOfKind(kind))));
  }

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<char> storage;
  };
  std::vector<Entry> toolBars_;
};

}  // namespace zarn::testing
