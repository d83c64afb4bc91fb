// Diagram fixtures for the document's tests: a project with a diagram of two overlapping boxes,
// a fake diagram view that notes what the document asks of it, and fake windows whose local
// loop runs the test's steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "app/TmlBuiltins.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/MetaDrawable.h"

namespace zarn::testing {

inline CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

// A diagram view as the document sees it: what it was asked, and a placement that it takes
// or declines.
class FakeDiagramView final : public IDocumentView, public IDiagramWindow {
 public:
  FakeDiagramView(CzARNWin32Doc& document, CInstance* diagram)
      : document_(document), diagram_(diagram) {
    document_.AddView(this);
  }
  ~FakeDiagramView() override { document_.RemoveView(this); }

  void OnUpdate(IDocumentView*, long hint, CObject* object) override {
    hint &= ~static_cast<long>(HINT_VIEWS_ONLY);
    if (object != diagram_) return;
    hints.push_back(hint);
    if (hint == HINT_FIND_VIEW && document_.GetFoundView() == nullptr) document_.SetFoundView(this);
    if (hint == HINT_FIND_ACTIVE_VIEW && document_.GetFoundView() == this)
      document_.SetFoundView(nullptr);
  }
  CInstance* GetShownDiagram() const override { return diagram_; }
  void ShowInstance(CInstance* instance) override { shown.push_back(instance); }
  bool StartPlacement(CMetaType& type, CInstance* source, int flag) override {
    placed = &type;
    placedSource = source;
    placedFlag = flag;
    return takesPlacement;
  }
  CInstance* GetSelectedOfType(CMetaType* type, bool unique) override {
    askedType = type;
    askedUnique = unique;
    return selected;
  }
  void CheckAutoScroll() override { ++autoScrolls; }
  void ShowDefaultPrompt() override { ++prompts; }
  void Repaint() override { ++repaints; }

  bool takesPlacement = true;
  CMetaType* placed = nullptr;
  CInstance* placedSource = nullptr;
  int placedFlag = -1;
  CInstance* selected = nullptr;
  CMetaType* askedType = nullptr;
  bool askedUnique = false;
  std::vector<CInstance*> shown;
  std::vector<long> hints;  // those about its diagram, without HINT_VIEWS_ONLY
  int autoScrolls = 0, prompts = 0, repaints = 0;

 private:
  CzARNWin32Doc& document_;
  CInstance* diagram_;
};

// The diagram template and the main window's frames: each window a fake view; the local loop
// runs the test's steps, one per pass, with the idle work between them.
class FakeWindows final : public IDocumentTemplate, public IDocumentFrames {
 public:
  FakeWindows() {
    previousTemplate_ = SetDocumentTemplate(DIAGRAM, this);
    previousFrames_ = SetDocumentFrames(this);
  }
  ~FakeWindows() override {
    SetDocumentTemplate(DIAGRAM, previousTemplate_);
    SetDocumentFrames(previousFrames_);
  }
  IDocumentView* OpenWindow(CzARNWin32Doc& document, CInstance& instance, bool) override {
    views.push_back(std::make_unique<FakeDiagramView>(document, &instance));
    return views.back().get();
  }
  IDocumentView* GetActiveView() override { return views.empty() ? nullptr : views.back().get(); }
  void MaximiseFrame(IDocumentView&) override {}
  bool RunLocalLoop(const std::function<bool()>& done,
                    const std::function<void()>& idle) override {
    if (!canLoop) return false;
    for (auto& step : steps) {
      if (done()) break;
      step();
      idle();
    }
    ++loops;
    return true;
  }
  std::vector<std::unique_ptr<FakeDiagramView>> views;
  std::vector<std::function<void()>> steps;
  bool canLoop = true;
  int loops = 0;

 private:
  IDocumentTemplate* previousTemplate_;
  IDocumentFrames* previousFrames_;
};

class DiagramOperationsTest : public DocumentFixture {
 protected:
  DiagramOperationsTest() {
    EXPECT_TRUE(RegisterTmlBuiltins(interpreter));
    RegisterDrawableTypeFactories(registry);
    RegisterDiagramInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    SetInstanceFactory(LINK, &MakePlainDrawable);
    root = NewProject();
    Type("DIAGRAM", "Sheet");
    Type("NODE", "Box");
    Type("Box", "RoundBox");
    Type("NODE", "Circle");
    Type("LINK", "Flow");
    sheet = Add("Sheet", root, "Plan");
    lower = AddBox("Box", sheet, {100, 100, 500, 400});
    upper = AddBox("Circle", sheet, {300, 200, 700, 600});
  }

  CDrawable* AddBox(const char* type, CInstance* parent, CIntRect rect) {
    CDrawable* box = CDrawable::From(Add(type, parent, type));
    EXPECT_NE(box, nullptr);
    if (box) box->SetRect(rect);
    return box;
  }
  CInstance* At(std::int32_t x, std::int32_t y, CMetaType* filter = nullptr,
                CInstance* from = nullptr) {
    CInstance* found = nullptr;
    EXPECT_EQ(document->GetInstanceAt(from ? from : sheet, filter, x, y, found), ERR_NONE);
    return found;
  }

  CInstance* root = nullptr;
  CInstance* sheet = nullptr;
  CDrawable* lower = nullptr;
  CDrawable* upper = nullptr;
};

}  // namespace zarn::testing
