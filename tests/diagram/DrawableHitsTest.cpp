// Drawables: point and handle hits, clicked list shapes, rubber-band selection and the
// collections for selecting and painting.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "DrawableFixture.h"
#include "base/SortedPtrSet.h"
#include "diagram/Drawable.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInDrawableType;
using testing::StandInLink;
using testing::StandInList;

// Checks which drawables answer to a point, a rubber band or a paint area, and in what order they
// come out. Rectangles are stored relative to the parent while points and areas are given in
// canvas coordinates, so several cases nest one drawable in another to exercise the conversion.
// The collecting calls descend from a drawable to its children and add what they find to a set
// owned by the caller. Z-ordered sets are compared as sequences, pointer sets only by their
// members.
std::vector<CObject*> InOrder(const CZOrderSet& set) {
  std::vector<CObject*> items;
  for (CTreeNode* pos = set.GetMinNode(); pos;) items.push_back(set.NextInOrder(pos));
  return items;
}

// Copying into a std::set drops order and repeats from the comparison, so an expectation can list
// its drawables in any order.
std::set<CObject*> Members(const CSortedPtrSet& set) {
  std::set<CObject*> members;
  for (int i = 0; i < set.GetSize(); ++i) members.insert(set.GetAt(i));
  return members;
}

class DrawableHitsTest : public DrawableFixture {};

// A handle answers up to 10 units from its own spot, so for the wide box (310, 105) still counts
// as the bottom right corner. Between handles an edge gives 0: (200, 0) is 50 away from the top
// middle. On the right side, y 41 is 9 from the middle at 50 and hits, while 39 is 11 away and
// misses.
TEST_F(DrawableHitsTest, HandlesAreFoundRightColumnFirstAndOutsideTheRectangleToo) {
  CDrawable* narrow = AddBox(nullptr, {100, 100, 115, 200});  // 15 units wide
  CDrawable* wide = AddBox(nullptr, {0, 0, 300, 100});
  CDrawable* holder = AddBox(nullptr, {1000, 1000, 2000, 2000});
  CDrawable* nested = AddBox(holder, {0, 0, 300, 100});
  struct Case {
    CDrawable* drawable;
    std::int32_t x, y;
    int code;
  } cases[] = {
      // Within 10 of the left edge and of x2 - 10: the right column answers.
      {narrow, 105, 100, kHandleTopRight},
      {narrow, 105, 200, kHandleBottomRight},
      {narrow, 106, 150, kHandleRightMiddle},
      {narrow, 104, 100, kHandleTopLeft},
      {narrow, 104, 200, kHandleBottomLeft},
      {narrow, 100, 150, kHandleLeftMiddle},
      {narrow, 115, 130, 0},
      {wide, 150, 100, kHandleBottomMiddle},
      {wide, 150, 0, kHandleTopMiddle},
      {wide, 150, 50, 0},
      {wide, 200, 0, 0},
      {wide, 310, 105, kHandleBottomRight},
      {wide, -5, -5, kHandleTopLeft},
      {wide, 295, 41, kHandleRightMiddle},
      {wide, 295, 39, 0},
      // The point is absolute, the rectangle relative to the parent.
      {nested, 1300, 1100, kHandleBottomRight},
      {nested, 1150, 1050, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.drawable->HitHandle(c.x, c.y), c.code) << c.x << "," << c.y;
  }
}

TEST_F(DrawableHitsTest, PointHitsReachTheToleranceAndComeOutInDrawingOrder) {
  StandInDrawableType& linkType = AddType("Line", LINK);
  CDrawable* back = AddBox(nullptr, {100, 100, 200, 200});
  back->SetZ1(2);
  CDrawable* front = AddBox(nullptr, {150, 150, 250, 250});
  front->SetZ1(1);
  CDrawable* hidden = AddBox(nullptr, {0, 0, 1000, 1000});
  hidden->SetFlag(kDrawableVisible, false);
  CDrawable* insideHidden = AddBox(hidden, {140, 140, 160, 160});
  // Ascending z1 gives the expected sequence: front with 1, back with 2, insideHidden with 3. The
  // hidden parent is no hit itself but its child is still tested.
  insideHidden->SetZ1(3);
  CDrawable* unselectable = AddBox(nullptr, {0, 0, 1000, 1000});
  unselectable->SetFlag(kDrawableSelectable, false);
  auto* link = Add<StandInLink>(linkType, nullptr, {0, 0, 1000, 1000});

  auto hits = [&](std::int32_t x, std::int32_t y) {
    CZOrderSet set;
    for (CDrawable* top : {back, front, hidden, unselectable, static_cast<CDrawable*>(link)})
      top->HitTest(x, y, set);
    return InOrder(set);
  };
  // A link answers by its line, not by its rectangle: {0, 0, 1000, 1000} covers (155, 155), yet
  // the link stays out while lineHit is false.
  link->lineHit = false;
  EXPECT_EQ(hits(155, 155), (std::vector<CObject*>{front, back, insideHidden}));
  EXPECT_EQ(hits(90, 90), (std::vector<CObject*>{back}));
  // x 89 is 11 units left of the edge at 100, one more than the tolerance that lets (90, 90) in.
  EXPECT_EQ(hits(89, 150), (std::vector<CObject*>{}));
  EXPECT_EQ(hits(260, 260), (std::vector<CObject*>{front}));
  link->lineHit = true;
  EXPECT_EQ(hits(89, 150), (std::vector<CObject*>{link}));
}

TEST_F(DrawableHitsTest, TheClickedListIsTheFirstVisibleOneThatTakesTheClick) {
  StandInDrawableType& listType = AddType("List", LISTBOX);
  CDrawable* box = AddBox(nullptr, {1000, 2000, 3000, 4000});
  // The three lists share one rectangle, so only visibility and the answer to the click can decide
  // between them.
  auto* hiddenList = Add<StandInList>(listType, box, {0, 0, 100, 100});
  hiddenList->SetFlag(kDrawableVisible, false);
  auto* refusing = Add<StandInList>(listType, box, {0, 0, 100, 100});
  refusing->takesClicks = false;
  auto* taking = Add<StandInList>(listType, box, {0, 0, 100, 100});
  EXPECT_EQ(box->FindClickedList(1050, 2050), taking);
  // A hidden list is passed over without being asked, so it records no click.
  EXPECT_TRUE(hiddenList->clicks.empty());
  // Each list is asked with coordinates relative to its own parent.
  EXPECT_EQ(taking->clicks, (std::vector<std::pair<std::int32_t, std::int32_t>>{{50, 50}}));
  taking->takesClicks = false;
  EXPECT_EQ(box->FindClickedList(1050, 2050), nullptr);
}

TEST_F(DrawableHitsTest, ARubberBandSelectsWhatLiesWhollyInsideOrTheControlledParent) {
  StandInDrawableType& control = AddType("Control", NODE);
  control.controlParent = true;
  CDrawable* whole = AddBox(nullptr, {100, 100, 200, 200});
  CDrawable* partly = AddBox(nullptr, {150, 150, 450, 250});
  CDrawable* unselectable = AddBox(nullptr, {100, 100, 300, 300});
  unselectable->SetFlag(kDrawableSelectable, false);
  // Its parent reaches x 450 and is left out, but the child lies at {160, 160, 170, 170} on the
  // canvas and is judged by itself.
  CDrawable* child = AddBox(partly, {10, 10, 20, 20});
  CDrawable* controlled = AddBox(unselectable, {0, 0, 10, 10});
  // With controlParent set, a control inside the band puts its parent in the set instead of
  // itself. topControl has no parent and is therefore selected directly.
  Add(control, controlled, {1, 1, 2, 2});
  CDrawable* topControl = Add(control, nullptr, {120, 120, 130, 130});

  CSortedPtrSet set(10);
  for (CDrawable* top : {whole, partly, unselectable, topControl})
    top->SelectInRect(100, 100, 300, 300, set);
  EXPECT_EQ(Members(set), (std::set<CObject*>{whole, child, controlled, topControl}));

  CSortedPtrSet all(10);
  EXPECT_TRUE(unselectable->AddWithDescendants(all));
  // Neither the selectable flag nor the control rule applies here: the three are unselectable,
  // controlled and the control inside it.
  EXPECT_EQ(all.GetSize(), 3);
}

TEST_F(DrawableHitsTest, PaintingCollectsVisibleOverlapsAndLeavesOutOneSubtree) {
  // Edges count as overlap: this box shares just the point (100, 100) with the area. The box
  // ending at x 99 and the one starting at y 201 each miss by one unit.
  CDrawable* touching = AddBox(nullptr, {0, 0, 100, 100});
  CDrawable* left = AddBox(nullptr, {0, 150, 99, 160});
  CDrawable* hidden = AddBox(nullptr, {100, 100, 300, 300});
  hidden->SetFlag(kDrawableVisible, false);
  CDrawable* insideHidden = AddBox(hidden, {10, 10, 20, 20});
  CDrawable* skipped = AddBox(nullptr, {150, 150, 160, 160});
  // At {150, 150, 155, 155} on the canvas this child lies inside the area, so its absence from the
  // result shows that the skipped drawable takes its descendants with it.
  AddBox(skipped, {0, 0, 5, 5});
  CDrawable* below = AddBox(nullptr, {150, 201, 160, 260});

  CZOrderSet set;
  for (CDrawable* top : {touching, left, hidden, skipped, below})
    top->CollectInArea(100, 100, 200, 200, set, skipped);
  EXPECT_EQ(InOrder(set), (std::vector<CObject*>{touching, insideHidden}));
  // A child measures the area against its absolute rectangle.
  CZOrderSet inner;
  insideHidden->CollectInArea(115, 115, 116, 116, inner, nullptr);
  EXPECT_EQ(InOrder(inner), (std::vector<CObject*>{insideHidden}));
}

}  // namespace
}  // namespace zarn
