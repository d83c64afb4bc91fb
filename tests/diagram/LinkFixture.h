// Links for tests: a stand-in LINK type whose scripts a test sets, links made in the stand-in
// diagram with their points and ends, and a presentation that records each layout it is asked
// for with the rectangles of the shapes at the link's ends at that moment.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DrawableFixture.h"
#include "diagram/Link.h"

namespace zarn::testing {

class RecordingPresentation final : public ILinkPresentation {
 public:
  RecordingPresentation() : previous_(SetLinkPresentation(this)) {}
  ~RecordingPresentation() override { SetLinkPresentation(previous_); }

  void Layout(CLink& link) override {
    const CDrawable* source = CDrawable::From(link.GetLinkSource());
    const CDrawable* destination = CDrawable::From(link.GetLinkDestination());
    layouts.push_back({&link, source ? source->GetAbsoluteRect() : CIntRect{},
                       destination ? destination->GetAbsoluteRect() : CIntRect{}});
  }
  void Draw(CLink&, CDC&, float) override {}
  void DrawOutline(CLink&, CDC&, float) override {}
  void DrawSelectionMarks(CLink&, CDC&, float, bool) override {}
  void GetLabelAnchor(CLink&, LinkLabelAnchor, std::int32_t&, std::int32_t&) override {}

  struct Seen {
    CLink* link;
    CIntRect source;       // absolute, empty for an end that is no drawable
    CIntRect destination;
  };
  std::vector<Seen> layouts;

 private:
  ILinkPresentation* previous_;
};

class LinkFixture : public DrawableFixture {
 protected:
  LinkFixture() : lineType(AddType("Line", LINK)) {}

  // A link in the diagram with points and ends (the diagram for none).
  CLink* AddLink(std::vector<CPoint> points, CInstance* source = nullptr,
                 CInstance* destination = nullptr) {
    auto* link = new CLink(&lineType, diagram.get(), &owner);
    diagram->AddTail(link);
    EXPECT_TRUE(link->SetPoints(points, source, destination));
    return link;
  }

  StandInDrawableType& lineType;
};

}  // namespace zarn::testing
