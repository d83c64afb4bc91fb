// Drawable meta types for tests: a meta-model with the LINK and LISTBOX classes registered, a
// diagram to put instances in, link and list instances whose fields a test sets directly, and
// a recording stand-in for a document that owns drawables and serves their position operation.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/MetaLink.h"
#include "diagram/MetaListBox.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/define/MetaModelDefinition.h"
#include "script/ScriptInterpreter.h"
#include "support/ScriptValues.h"

namespace zarn::testing {

// The fakes take the place of the real link and list classes behind the LINK and LISTBOX
// factories, so a test can set what an instance reports and read back what the type asked of it.
// The fixture's constructor swaps the factories and opens a diagram, Make then creates a type in
// the model, and Add creates an instance of that type in the diagram. The destructor drops the
// diagram and puts the earlier factories back, since the factory slots outlive a single test.
// RecordingPositioner stands apart from the fixture and is created by a test that needs an owner
// serving position requests.
class FakeLink : public CDrawable, public ILinkInstance {
 public:
  using CDrawable::CDrawable;
  int ResolveEnds(int flags) override {
    // Since resolvedWith starts at -1, a test can tell a call with flags 0 from no call at all.
    resolvedWith = flags;
    return 0;
  }
  void DrawLink(CDC&, float, std::int32_t, std::int32_t) override {}
  void DrawLinkOutline(CDC&, float, const CIntRect&) override {}
  void DrawLinkSelection(CDC&, float, bool) override {}
  void ScalePoints(float zoom, std::int32_t, std::int32_t) override { scaledBy = zoom; }
  // The rectangle is replaced by extent, not widened by it, so whatever the caller had gathered in
  // it before is lost.
  void AddLinkExtent(CIntRect& rect) override { rect = extent; }
  bool GetEndFlag(LinkEnd end, LinkEndFlag flag) const override {
    return flags[Index(end, flag)];
  }
  void SetEndFlag(LinkEnd end, LinkEndFlag flag, bool on) override { flags[Index(end, flag)] = on; }
  int GetPointCount() const override { return 2; }
  bool GetEndPoint(LinkEnd end, std::int32_t& x, std::int32_t& y) const override {
    // The ends are fixed at (10, 20) and (90, 80), and GetLabelAnchor answers with the point
    // halfway between them: (10 + 90) / 2 = 50 and (20 + 80) / 2 = 50.
    x = end == LinkEnd::kSource ? 10 : 90;
    y = end == LinkEnd::kSource ? 20 : 80;
    return true;
  }
  void GetLabelAnchor(LinkLabelAnchor, std::int32_t& x, std::int32_t& y) override {
    x = 50;
    y = 50;
  }
  std::int32_t GetLineWidth() const override { return lineWidth; }
  void SetLineWidth(std::int32_t width) override { lineWidth = width; }

  // Maps an end and a flag to one of the four entries of flags: the source end has 0 and 1, the
  // other end 2 and 3, with kStick first in each pair. The other end with the other flag gives 2 +
  // 1 = 3, the last entry.
  static int Index(LinkEnd end, LinkEndFlag flag) {
    return (end == LinkEnd::kSource ? 0 : 2) + (flag == LinkEndFlag::kStick ? 0 : 1);
  }
  bool flags[4] = {true, true, true, true};
  std::int32_t lineWidth = 0;
  int resolvedWith = -1;
  float scaledBy = 0;
  CIntRect extent{};
};

class FakeList : public CDrawable, public IListShapeInstance {
 public:
  using CDrawable::CDrawable;
  void DrawList(CDC&, float, std::int32_t, std::int32_t) override {}
  CInstance* GetSelectedItem() const override { return selected; }
  std::uint8_t GetOptions() const override { return options; }
  void SetOptions(std::uint8_t value) override { options = value; }
  const std::string& GetFontName() const override { return font; }
  void SetFontName(const std::string& name) override { font = name; }
  std::int32_t GetFontSize() const override { return fontSize; }
  void SetFontSize(std::int32_t tenths) override { fontSize = tenths; }
  std::uint32_t GetBarColour() const override { return bar; }
  void SetBarColour(std::uint32_t colour) override { bar = colour; }
  std::uint32_t GetSelectionColour() const override { return selection; }
  void SetSelectionColour(std::uint32_t colour) override { selection = colour; }

  // The interface part shown here has a getter but no setter for this one, so a test assigns the
  // field itself. The list does not own the item.
  CInstance* selected = nullptr;
  std::uint8_t options = kListBorder;
  std::string font = "Arial";
  std::int32_t fontSize = 100;
  std::uint32_t bar = 0, selection = 0;
};

// Owns the drawables made below it; records each position request and answers with a set
// error.
class RecordingPositioner final : public IInstanceOwner, public IDrawablePositioner {
 public:
  // Refuses every request, and clears out first so that the caller is not left with an old
  // pointer.
  error_t CreateInstance(const std::string&, CInstance*, CInstance*& out, bool, bool) override {
    out = nullptr;
    return ERR_CREATION;
  }
  CLinkRecord* FindLinkRecord(const CInstance*) const override { return nullptr; }
  error_t SetInstancePosition(CDrawable& drawable, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height) override {
    // The request is recorded before the answer is given, so it is there even when answer is an
    // error. The drawable itself is not moved.
    requests.push_back({&drawable, x, y, width, height});
    return answer;
  }
  struct Request {
    CDrawable* drawable;
    std::int32_t x, y, width, height;
    // Lets a test compare whole requests in one check; the drawable counts by address, not by
    // content.
    friend bool operator==(const Request&, const Request&) = default;
  };
  std::vector<Request> requests;
  error_t answer = ERR_NONE;
};

class MetaTypesFixture : public ::testing::Test {
 protected:
  // The initializers run before the body, so they keep the factories that were in the slots before
  // the registration below overwrites them.
  MetaTypesFixture()
      : previousLink_(SetInstanceFactory(LINK, &MakeFakeLink)),
        previousList_(SetInstanceFactory(LISTBOX, &MakeFakeList)) {
    RegisterDrawableTypeFactories(registry);
    // The registration fills every instance slot; these tests look at what the types ask of
    // their links and lists.
    SetInstanceFactory(LINK, &MakeFakeLink);
    SetInstanceFactory(LISTBOX, &MakeFakeList);
    // The diagram is given the addresses of diagramType and owner, which are declared before it
    // and therefore outlive it.
    diagram = std::make_unique<CDocumentInstance>(&diagramType, nullptr, nullptr, &owner);
  }
  ~MetaTypesFixture() override {
    // The diagram goes first, while the model and the owner that its instances refer to still
    // exist.
    diagram.reset();
    SetInstanceFactory(LINK, previousLink_);
    SetInstanceFactory(LISTBOX, previousList_);
  }

  // A type made by the meta-model's type factory from a kind keyword or a type name.
  template <typename Type = CMetaType>
  Type& Make(const char* base, const char* name) {
    CMetaType* type = nullptr;
    EXPECT_EQ(model.CreateType(base, name, type), ERR_NONE) << name;
    // The cast checks that the base keyword led to a type of the class the test asked for.
    auto* typed = dynamic_cast<Type*>(type);
    EXPECT_NE(typed, nullptr) << name;
    return *typed;
  }
  // A new instance of type in the diagram.
  template <typename Instance>
  Instance& Add(CMetaType& type) {
    auto* instance = dynamic_cast<Instance*>(type.CreateInstance(diagram.get(), diagram.get()));
    EXPECT_NE(instance, nullptr);
    // Instances are appended, so their order in the diagram is the order of the Add calls.
    diagram->AddTail(instance);
    return *instance;
  }

  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModelDefinition definition{model};
  CMetaType diagramType{"Sheet", nullptr, &model, registry.GetTableOfKind(DIAGRAM), DIAGRAM};
  StandInOwner owner;
  std::unique_ptr<CDocumentInstance> diagram;

 private:
  static CInstance* MakeFakeLink(CMetaType& type, CInstance* parent, CInstance*,
                                 IInstanceOwner* owner) {
    return new FakeLink(&type, parent, owner);
  }
  static CInstance* MakeFakeList(CMetaType& type, CInstance* parent, CInstance*,
                                 IInstanceOwner* owner) {
    return new FakeList(&type, parent, owner);
  }
  InstanceFactory previousLink_;
  InstanceFactory previousList_;
};

}  // namespace zarn::testing
