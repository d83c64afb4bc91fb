// Drawables for tests: a stand-in drawable meta type whose settings a test sets directly, the
// stand-ins of the kinds that answer differently (links, text drawables, list shapes, nodes,
// window drawables), and a diagram to put them in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "platform/DC.h"
#include "model/DocumentInstance.h"
#include "model/MetaModelRegistry.h"
#include "script/ScriptProgram.h"

namespace zarn::testing {

class StandInOwner final : public IInstanceOwner {
 public:
  error_t CreateInstance(const std::string&, CInstance*, CInstance*& out, bool, bool) override {
    out = nullptr;
    return ERR_CREATION;
  }
  CLinkRecord* FindLinkRecord(const CInstance*) const override { return nullptr; }
};

// The settings a drawable reads, with the drawable type defaults; the two kind operations
// forward to the drawable's own, as a plain drawable type does.
class StandInDrawableType : public CMetaType, public IDrawableType {
 public:
  StandInDrawableType(std::string name, IMetaModel* model, CPropertyTable* table, int kind,
                      IInstanceOwner* owner)
      : CMetaType(std::move(name), nullptr, model, table, kind), owner_(owner) {}

  CInstance* CreateInstance(CInstance* parent, CInstance*) override;

  std::int32_t GetX() const override { return x; }
  std::int32_t GetY() const override { return y; }
  std::int32_t GetWidth() const override { return width; }
  std::int32_t GetHeight() const override { return height; }
  std::int32_t GetMinWidth() const override { return minWidth; }
  std::int32_t GetMinHeight() const override { return minHeight; }
  std::int32_t GetMaxWidth() const override { return maxWidth; }
  std::int32_t GetMaxHeight() const override { return maxHeight; }
  std::int32_t GetSecondDepth() const override { return secondDepth; }
  std::uint32_t GetFg() const override { return fg; }
  std::uint32_t GetBg() const override { return bg; }
  std::int32_t GetSide() const override { return side; }
  CMenuDef* GetDiagramMenu() const override { return diagramMenu; }
  CMenuDef* GetSelectionMenu() const override { return selectionMenu; }
  bool IsSelectable() const override { return selectable; }
  bool IsVisible() const override { return visible; }
  bool IsMoveable() const override { return moveable; }
  bool KeepsRatio() const override { return keepRatio; }
  bool IsResizeable() const override { return resizeable; }
  bool IsAboveParent() const override { return aboveParent; }
  bool IsControlParent() const override { return controlParent; }
  bool IsRestricted() const override { return restrict; }
  bool IsCentreX() const override { return centreX; }
  bool IsCentreY() const override { return centreY; }
  std::uint32_t GetAttachWord() const override { return attach; }
  const std::string& GetToolTip() const override { return toolTip; }
  const std::string& GetOnResize() const override { return onResize; }
  const std::string& GetOnMove() const override { return onMove; }
  const std::string& GetOnRescale() const override { return onRescale; }
  void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t atX,
                     std::int32_t atY) override {
    drawable.ScaleAbout(zoom, atX, atY);
  }
  void AddInstanceExtent(CDrawable& drawable, CIntRect& rect) override {
    drawable.UnionExtent(rect);
  }
  void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                           const CIntRect& rect) override {
    drawable.DrawTrackingRect(dc, zoom, rect);
  }
  // An ellipse over the device rectangle, so that a recording shows what was drawn where.
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override {
    std::int32_t ox = 0, oy = 0;
    drawable.GetParentOffset(ox, oy);
    CIntRect rect;
    drawable.GetDeviceRect(rect, zoom, ox + dx, oy + dy);
    dc.Ellipse(rect.left, rect.top, rect.right, rect.bottom);
  }
  void DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) override {
    drawable.DrawSelectionMarks(dc, zoom, full);
  }

  std::int32_t x = 0, y = 0, width = 300, height = 300;
  std::int32_t minWidth = 0, minHeight = 0, maxWidth = 20000, maxHeight = 20000;
  std::int32_t secondDepth = 0;
  std::uint32_t fg = 0xFFFFFF, bg = 0;
  std::int32_t side = 2;
  CMenuDef* diagramMenu = nullptr;
  CMenuDef* selectionMenu = nullptr;
  bool selectable = true, visible = true, moveable = true, keepRatio = false,
       resizeable = true;
  bool aboveParent = false, controlParent = false, restrict = false, centreX = false,
       centreY = false;
  std::uint32_t attach = kAttachDefault;
  std::string toolTip, onResize, onMove, onRescale;

 private:
  IInstanceOwner* owner_;
};

// A link: its two ends, and whether its line passes through the point tested.
class StandInLink : public CDrawable {
 public:
  using CDrawable::CDrawable;
  CInstance* GetLinkSource() const override { return source; }
  CInstance* GetLinkDestination() const override { return destination; }
  bool HitsLine(std::int32_t, std::int32_t) const override { return lineHit; }
  CInstance* source = nullptr;
  CInstance* destination = nullptr;
  bool lineHit = true;
};

// A text drawable that records the rotations asked of it.
class StandInText : public CDrawable {
 public:
  using CDrawable::CDrawable;
  void RotateBy(std::int32_t delta, std::int32_t snap) override {
    rotations.push_back({delta, snap});
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> rotations;
};

// A list shape whose click handling takes every point, or none.
class StandInList : public CDrawable {
 public:
  using CDrawable::CDrawable;
  bool ClickAt(std::int32_t x, std::int32_t y) override {
    clicks.push_back({x, y});
    return takesClicks;
  }
  bool takesClicks = true;
  std::vector<std::pair<std::int32_t, std::int32_t>> clicks;
};

// A node whose shape a test gives it.
class StandInNode : public CDrawable {
 public:
  using CDrawable::CDrawable;
  const CShape* GetNodeShape() const override { return shape; }
  const CShape* shape = nullptr;
};

// A window drawable that records the views it was asked to hide its control in.
class StandInWindow : public CDrawable {
 public:
  using CDrawable::CDrawable;
  bool HideControl(IDocumentView* view) override {
    hidden.push_back(view);
    return true;
  }
  std::vector<IDocumentView*> hidden;
};

inline CInstance* StandInDrawableType::CreateInstance(CInstance* parent, CInstance*) {
  switch (GetKind()) {
    case LINK:
      return new StandInLink(this, parent, owner_);
    case TEXT_DRAWABLE:
      return new StandInText(this, parent, owner_);
    case LISTBOX:
      return new StandInList(this, parent, owner_);
    case NODE:
      return new StandInNode(this, parent, owner_);
    case WIN_BUTTON:
      return new StandInWindow(this, parent, owner_);
    default:
      return new CDrawable(this, parent, owner_);
  }
}

// A meta-model of stand-in drawable types over a diagram type, with a diagram to draw in.
class DrawableFixture : public ::testing::Test, public IMetaModel {
 protected:
  DrawableFixture()
      : rootLink_(std::make_unique<CMetaType>("'#!$&*()@", nullptr, this, nullptr,
                                              REMOTE_HETERO_REL)),
        diagramType_(std::make_unique<CMetaType>("Diagram", nullptr, this,
                                                 registry_.GetTableOfKind(DIAGRAM), DIAGRAM)) {
    diagram = std::make_unique<CDiagram>(diagramType_.get(), nullptr, nullptr, &owner);
    boxType = &AddType("Box", NODE);
  }

  StandInDrawableType& AddType(const std::string& name, int kind) {
    types_.push_back(std::make_unique<StandInDrawableType>(
        name, this, registry_.GetTableOfKind(kind), kind, &owner));
    return *types_.back();
  }

  // A new drawable of type appended to parent (the diagram when null), with its rectangle.
  template <typename Drawable = CDrawable>
  Drawable* Add(StandInDrawableType& type, CInstance* parent, CIntRect rect) {
    if (parent == nullptr) parent = diagram.get();
    auto* drawable = static_cast<Drawable*>(type.CreateInstance(parent, parent));
    parent->AddTail(drawable);
    drawable->SetRect(rect);
    return drawable;
  }
  CDrawable* AddBox(CInstance* parent, CIntRect rect) { return Add(*boxType, parent, rect); }
  CPropertyTable* TableOf(int kind) const { return registry_.GetTableOfKind(kind); }

  const std::string& GetName() const override { return name_; }
  CMetaType* FindType(std::string_view name) const override {
    for (const auto& type : types_) {
      if (type->GetTypeName() == name) return type.get();
    }
    return nullptr;
  }
  CMetaType* GetRootLinkType() const override { return rootLink_.get(); }
  CScriptProgram& GetScriptProgram() override { return program_; }
  CMenuDef* FindMenu(std::string_view) const override { return nullptr; }
  std::string GetMenuName(const CMenuDef&) const override { return ""; }

 private:
  // Declared before the diagram, whose drawables refer to them until they are deleted.
  std::string name_ = "Drawables";
  CMetaModelRegistry registry_;
  CScriptProgram program_;
  std::unique_ptr<CMetaType> rootLink_;
  std::unique_ptr<CMetaType> diagramType_;
  std::vector<std::unique_ptr<StandInDrawableType>> types_;

 protected:
  StandInOwner owner;
  std::unique_ptr<CDiagram> diagram;
  StandInDrawableType* boxType = nullptr;
};

}  // namespace zarn::testing
