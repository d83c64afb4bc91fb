// Links: moving points by the end rules, the canvas and the grid, labels following their ends,
// the ends following moved, resized and scaled shapes, and the scripts these run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkFixture.h"
#include "base/SortedPtrSet.h"
#include "diagram/Link.h"
#include "support/PrintingEventScripts.h"

namespace zarn {
namespace {

using testing::LinkFixture;

// The tests count points in two ways: MovePoint and MovePointTo number them from 1, while Point,
// through GetPoint, starts at 0. An index of -1 names the last point for Point and MovePointTo,
// but makes MovePoint shift the whole link.
class LinkMoveTest : public LinkFixture {
 protected:
  // Two shapes side by side and a link from the middle of the one to the middle of the other.
  void SetUp() override {
    sourceBox = AddBox(nullptr, {1000, 1000, 1400, 1400});
    destinationBox = AddBox(nullptr, {3000, 1000, 3400, 1400});
    link = AddLink({{1200, 1200}, {2200, 1500}, {3200, 1200}}, sourceBox, destinationBox);
  }
  CPoint Point(int index) const {
    CPoint point;
    link->GetPoint(index, point.x, point.y);
    return point;
  }
  std::vector<CPoint> Points() const { return link->GetPoints(); }

  CDrawable* sourceBox = nullptr;
  CDrawable* destinationBox = nullptr;
  CLink* link = nullptr;
};

// Stick outranks restrict: with it set, both values of restrict give the same point. Null ends in
// SetPoints leave the boxes attached, which is what gives the flags an outline to work on.
TEST_F(LinkMoveTest, DraggedEndsFollowTheirStickAndRestrictFlags) {
  link->SetPoints({{1200, 1200}, {3200, 1200}}, nullptr, nullptr);
  struct Case {
    bool stick, restrict;
    CPoint source;       // point 1 dragged 1000 to the left
    CPoint destination;  // point N dragged 1000 to the right
  } cases[] = {
      {true, true, {1400, 1200}, {3000, 1200}},    // on the outline toward the neighbour
      {true, false, {1400, 1200}, {3000, 1200}},
      {false, true, {1000, 1200}, {3400, 1200}},   // stopped on the nearest edge
      {false, false, {200, 1200}, {4200, 1200}},   // wherever the offset puts it
  };
  for (const Case& c : cases) {
    for (LinkEnd end : {LinkEnd::kSource, LinkEnd::kDestination}) {
      link->SetEndFlag(end, LinkEndFlag::kStick, c.stick);
      link->SetEndFlag(end, LinkEndFlag::kRestrict, c.restrict);
    }
    link->SetPoints({{1200, 1200}, {3200, 1200}}, nullptr, nullptr);
    // The drag takes point 1 from x 1200 to 200, past the box's left edge at 1000. Restrict alone
    // stops it at 1000, while stick puts it on the right edge at 1400, facing the other end.
    ASSERT_TRUE(link->MovePoint(1, -1000, 0, nullptr, true, 0, 0));
    ASSERT_TRUE(link->MovePoint(2, 1000, 0, nullptr, true, 0, 0));
    EXPECT_EQ(Point(0), c.source) << c.stick << c.restrict;
    EXPECT_EQ(Point(-1), c.destination) << c.stick << c.restrict;
  }
  // Without the end rules, or at an end that is the diagram, nothing holds the point.
  link->SetPoints({{1200, 1200}, {3200, 1200}}, nullptr, nullptr);
  link->MovePoint(1, -1000, 0, nullptr, false, 0, 0);
  EXPECT_EQ(Point(0), (CPoint{200, 1200}));
  link->SetPoints({{1200, 1200}, {3200, 1200}}, diagram.get(), diagram.get());
  link->SetEndFlag(LinkEnd::kSource, LinkEndFlag::kStick, true);
  link->MovePoint(1, -1000, 0, nullptr, true, 0, 0);
  EXPECT_EQ(Point(0), (CPoint{200, 1200}));
}

TEST_F(LinkMoveTest, MovedPointsAreSnappedKeptOnTheCanvasAndCheckedForRange) {
  const CGridSteps grid;
  // The offset is added first and the sum is then rounded to the nearest grid step: 2200 + 13 =
  // 2213 becomes 2225, and 1500 - 12 = 1488 becomes 1500, which fits steps of 25.
  ASSERT_TRUE(link->MovePoint(2, 13, -12, &grid, true, 0, 0));
  EXPECT_EQ(Point(1), (CPoint{2225, 1500}));
  // With -1 the three points all get the offset, and each is then held to the canvas by itself, so
  // they collapse on (0, 20000) and the shape of the link is lost.
  ASSERT_TRUE(link->MovePoint(-1, -30000, 40000, nullptr, false, 5, 5));
  EXPECT_EQ(Points(), (std::vector<CPoint>{{0, 20000}, {0, 20000}, {0, 20000}}));
  for (int refused : {0, -2, 4}) {
    EXPECT_FALSE(link->MovePoint(refused, 1, 1, nullptr, false, 0, 0)) << refused;
    EXPECT_FALSE(link->MovePointTo(refused, 1, 1)) << refused;
  }
  ASSERT_TRUE(link->MovePointTo(-1, 700, 800));
  EXPECT_EQ(Point(2), (CPoint{700, 800}));
  ASSERT_TRUE(link->MovePointTo(1, -5, 30000));
  EXPECT_EQ(Point(0), (CPoint{0, 20000}));
}

TEST_F(LinkMoveTest, TheLastPointTakesTheExtraOffsetOfAWholeMove) {
  link->SetPoints({{100, 100}, {200, 100}, {300, 100}}, diagram.get(), diagram.get());
  // The first two points move by (10, 20) and the last by (15, 15), the sum of both offsets, so
  // 300 becomes 315 and 100 becomes 115.
  ASSERT_TRUE(link->MovePoint(-1, 10, 20, nullptr, false, 5, -5));
  EXPECT_EQ(Points(), (std::vector<CPoint>{{110, 120}, {210, 120}, {315, 115}}));
}

TEST_F(LinkMoveTest, LabelsFollowTheSourceTheDestinationOrTheMiddle) {
  link->SetPoints({{1000, 1000}, {2000, 1000}}, diagram.get(), diagram.get());
  CDrawable* labels[3];
  for (int side = 0; side < 3; ++side) {
    labels[side] = AddBox(link, {0, 0, 100, 50});
    labels[side]->SetLinkMove(side);
  }
  auto at = [&](int side) {
    const CIntRect rect = labels[side]->GetAbsoluteRect();
    return CPoint{rect.left, rect.top};
  };
  // The destination moves by (400, 200): label 0 stays with the source, label 1 takes the full
  // offset and label 2, tied to the middle, takes half of it, (200, 100).
  ASSERT_TRUE(link->MovePoint(2, 400, 200, nullptr, false, 0, 0));
  EXPECT_EQ(at(0), (CPoint{1000, 1000}));
  EXPECT_EQ(at(1), (CPoint{1400, 1200}));
  EXPECT_EQ(at(2), (CPoint{1200, 1100}));
  // The link's top-left moves with the source now; the labels keep their absolute moves.
  ASSERT_TRUE(link->MovePoint(1, -600, -301, nullptr, false, 0, 0));
  EXPECT_EQ(at(0), (CPoint{400, 699}));
  EXPECT_EQ(at(1), (CPoint{1400, 1200}));
  EXPECT_EQ(at(2), (CPoint{900, 949}));  // halves by shift: -301 >> 1 is -151
  // A label's rectangle is relative to the link's top-left, which moved to (400, 699) together
  // with label 0, so the stored rectangle is unchanged.
  EXPECT_EQ(labels[0]->GetRect(), (CIntRect{0, 0, 100, 50}));
}

TEST_F(LinkMoveTest, ConnectPutsBothEndsOnTheirShapes) {
  link->SetPoints({{1200, 1200}, {2200, 1200}, {3200, 1200}}, diagram.get(), diagram.get());
  link->Connect(sourceBox, destinationBox);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{1400, 1200}, {2200, 1200}, {3000, 1200}}));
  EXPECT_EQ(link->GetLinkSource(), sourceBox);
  EXPECT_EQ(link->GetLength(), 1600);
}

TEST_F(LinkMoveTest, EndsMoveWithTheShapeTheyAreOrLieIn) {
  CDrawable* inner = AddBox(sourceBox, {100, 100, 200, 200});
  const std::vector<CPoint> start{{1150, 1150}, {1300, 1300}, {1350, 1350}};
  struct Case {
    const char* what;
    CInstance* source;
    CInstance* destination;
    CDrawable* moved;
    std::vector<CPoint> after;
  } cases[] = {
      {"both inside the moved shape", inner, sourceBox, sourceBox,
       {{1160, 1170}, {1310, 1320}, {1360, 1370}}},
      {"only the source", inner, sourceBox, inner, {{1160, 1170}, {1300, 1300}, {1350, 1350}}},
      {"only the destination", inner, destinationBox, destinationBox,
       {{1150, 1150}, {1300, 1300}, {1360, 1370}}},
      {"neither", inner, sourceBox, destinationBox, start},
  };
  for (const Case& c : cases) {
    link->SetPoints(start, c.source, c.destination);
    // An end moves if its shape is the moved one or lies inside it. When both ends qualify the
    // inner points go along; when one does, just that end point shifts. Moving inner leaves an end
    // on its parent sourceBox alone.
    link->MoveEndsWithShape(10, 20, c.moved);
    EXPECT_EQ(Points(), c.after) << c.what;
  }
}

TEST_F(LinkMoveTest, ReattachingPutsTheEndsOfTheResizedShapesBackOnTheirOutlines) {
  link->SetPoints({{1400, 1200}, {3000, 1200}}, sourceBox, destinationBox);
  // SetRect leaves the link alone; the end points stay at the old edges until a reattach call
  // covers the resized shape.
  sourceBox->SetRect({1000, 1000, 1800, 1400});
  destinationBox->SetRect({2600, 1000, 3400, 1400});
  link->ReattachToShape(*AddBox(nullptr, {0, 0, 10, 10}));
  EXPECT_EQ(Points(), (std::vector<CPoint>{{1400, 1200}, {3000, 1200}}));
  // The end on the named shape is laid out again, here at the new right edge 1800, while the
  // destination still waits at 3000 although its box now starts at 2600.
  link->ReattachToShape(*sourceBox);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{1800, 1200}, {3000, 1200}}));

  CSortedPtrSet selection(4);
  selection.Add(destinationBox);
  destinationBox->SetFlag(kDrawableResizeable, false);
  link->ReattachResizedEnds(selection);
  EXPECT_EQ(Point(-1), (CPoint{3000, 1200}));
  destinationBox->SetFlag(kDrawableResizeable, true);
  link->ReattachResizedEnds(selection);
  EXPECT_EQ(Point(-1), (CPoint{2600, 1200}));
}

TEST_F(LinkMoveTest, FollowingMovedShapesLaysOutAgainstTheirNewPlacesAndPutsThemBack) {
  CDrawable* inner = AddBox(sourceBox, {10, 10, 100, 100});
  destinationBox->SetRect({-500, 3000, -100, 3400});  // stored off the canvas
  // The ends on the top edges of their shapes, with a crow's foot at each.
  const std::vector<CPoint> start{{1050, 1010}, {2000, 2000}, {-300, 3000}};
  link->AddDecorator(1, DECOR_CROW, 20, 10, 0);
  link->AddDecorator(0, DECOR_CROW, 20, 10, 0);
  auto toes = [&](bool sourceEnd) {
    std::int32_t t[4];
    link->GetDecorators(sourceEnd)[0]->GetToes(t[0], t[1], t[2], t[3]);
    return std::vector<std::int32_t>(t, t + 4);
  };
  const CGridSteps grid;
  struct Case {
    const char* what;
    std::vector<CDrawable*> selected;
    // In the first case the source box goes from (1000, 1000) by (110, 40) to (1110, 1040) and
    // snaps to (1100, 1050), a shift of (100, 50). The destination's left edge, -500 + 110 = -390,
    // is clamped to 0, so its end moves by 500 from -300 to 200. The middle point takes the
    // source's shift.
    std::vector<CPoint> after;
    std::vector<std::int32_t> sourceToes, destinationToes;
  } cases[] = {
      // The source snaps to (1100, 1050); the destination's drag is clamped to the canvas.
      {"both", {sourceBox, destinationBox}, {{1150, 1060}, {2100, 2050}, {200, 3050}},
       {1140, 1060, 1160, 1060}, {190, 3050, 210, 3050}},
      {"only the source", {sourceBox}, {{1150, 1060}, {2000, 2000}, {-300, 3000}},
       {1140, 1060, 1160, 1060}, {-310, 3000, -290, 3000}},
      {"an unmoveable shape", {destinationBox}, start, {1040, 1010, 1060, 1010},
       {-310, 3000, -290, 3000}},
  };
  for (const Case& c : cases) {
    // A selection of one turns the flag off. That matters in the last case, where destinationBox
    // is selected by itself and cannot move, so the link stays as it started.
    destinationBox->SetFlag(kDrawableMoveable, c.selected.size() != 1);
    link->SetPoints(start, inner, destinationBox);
    CSortedPtrSet selection(4);
    for (CDrawable* selected : c.selected) selection.Add(selected);
    const CIntRect sourceRect = sourceBox->GetRect();
    const CIntRect innerRect = inner->GetRect();
    const CIntRect destinationRect = destinationBox->GetRect();
    link->FollowMovedShapes(110, 40, &grid, selection);
    EXPECT_EQ(Points(), c.after) << c.what;
    EXPECT_EQ(toes(true), c.sourceToes) << c.what;
    EXPECT_EQ(toes(false), c.destinationToes) << c.what;
    EXPECT_EQ(sourceBox->GetRect(), sourceRect) << c.what;
    EXPECT_EQ(inner->GetRect(), innerRect) << c.what;
    EXPECT_EQ(destinationBox->GetRect(), destinationRect) << c.what;
  }
  CSortedPtrSet both(4);
  both.Add(sourceBox);
  both.Add(destinationBox);
  // The source end is on inner, yet selecting its parent sourceBox is enough. The moveable flag,
  // still off from the last case, plays no part.
  EXPECT_TRUE(link->BothEndsSelected(both));
  CSortedPtrSet one(4);
  one.Add(inner);
  EXPECT_FALSE(link->BothEndsSelected(one));
}

TEST_F(LinkMoveTest, ScalingTakesThePointsTheDecoratorsAndTheLabels) {
  link->SetPoints({{1000, 1000}, {2001, 1500}}, diagram.get(), diagram.get());
  link->AddDecorator(1, DECOR_ARROW, 20, 10, 0);
  link->AddDecorator(0, DECOR_ARROW, 21, 11, 0);
  CDrawable* label = AddBox(link, {0, 0, 100, 50});
  link->Scale(0.0f, 0, 0);
  link->Scale(-1.0f, 0, 0);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{1000, 1000}, {2001, 1500}}));
  // Distances from (1000, 1000) are halved and fractions cut off: 1001 gives 500, hence x 1500,
  // and a decorator length of 21 gives 10. The widest decorator is then 5, so the rectangle
  // reaches 5 beyond the points.
  link->Scale(0.5f, 1000, 1000);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{1000, 1000}, {1500, 1250}}));
  EXPECT_EQ(link->GetDecorators(false)[0]->GetLength(), 10);
  EXPECT_EQ(link->GetDecorators(true)[0]->GetWidth(), 5);
  EXPECT_EQ(link->GetRect(), (CIntRect{995, 995, 1505, 1255}));
  EXPECT_EQ(label->GetRect(), (CIntRect{0, 0, 50, 25}));
}

// The scripts that moving points and following shapes run, through a real interpreter.
class LinkScriptTest : public LinkMoveTest {
 protected:
  // Each call hands back what was printed since the call before, so an expected empty string means
  // that no script printed in between.
  std::string Printed() { return scripts_.Printed(); }

 private:
  testing::PrintingEventScripts scripts_{GetScriptProgram()};
};

TEST_F(LinkScriptTest, TheLinksOnMoveRunsForItsCallersAndTheLabelsForEveryPointMove) {
  lineType.onMove = "print(\"link\");";
  lineType.onRescale = "print(\"rescaled\");";
  testing::StandInDrawableType& labelType = AddType("Label", TEXT_DRAWABLE);
  labelType.onMove = "print(\"label\");";
  Add(labelType, link, {0, 0, 10, 10});
  // MovePoint runs the label's script but leaves the link's own onMove to its callers; MovePointTo
  // runs both, the label's first.
  link->MovePoint(2, 5, 5, nullptr, false, 0, 0);
  EXPECT_EQ(Printed(), "label ");
  link->MovePointTo(2, 0, 0);
  EXPECT_EQ(Printed(), "label link ");
  link->MoveEndsWithShape(1, 1, AddBox(nullptr, {0, 0, 1, 1}));
  EXPECT_EQ(Printed(), "");
  link->ReattachToShape(*sourceBox);
  EXPECT_EQ(Printed(), "label link ");
  link->Scale(1.0f, 0, 0);
  EXPECT_EQ(Printed(), "rescaled ");
}

}  // namespace
}  // namespace zarn
