// Diagrams: hit tests, clicked lists, selecting, hiding controls, extents, and scaling the
// selection with the links whose ends move with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "base/SortedPtrSet.h"
#include "base/ZOrderSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "platform/Document.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInDrawableType;
using testing::StandInLink;
using testing::StandInList;
using testing::StandInWindow;
using Calls = std::vector<std::string>;

// A link that records what scaling asks of its ends.
class ScalingLink final : public StandInLink, public ILinkEndScaling {
 public:
  using StandInLink::StandInLink;
  // Only notes the call and moves nothing, so the recorded sequence shows the order in which
  // scaling reattached a shape and scaled its decorators.
  void ReattachToShape(CInstance& shape) override {
    calls.push_back("reattach " + shape.GetName());
  }
  // The zoom is cut to a whole number for the text: 2.0f is recorded as "x2", and a fraction such
  // as 2.5f would read the same.
  void ScaleEndDecorators(LinkEnd end, float zoom) override {
    calls.push_back(std::string(end == LinkEnd::kSource ? "source" : "destination") +
                    " decorators x" + std::to_string(static_cast<int>(zoom)));
  }
  Calls calls;
};

// The helpers name drawables, build selections and flatten a z-ordered set, so that the tests can
// compare plain vectors and strings.
class DiagramSelectionTest : public DrawableFixture {
 protected:
  CDrawable* Named(CDrawable* drawable, const std::string& name) {
    drawable->SetName(name);
    return drawable;
  }
  static CSortedPtrSet Selection(std::initializer_list<CDrawable*> drawables) {
    CSortedPtrSet selection(4);
    for (CDrawable* drawable : drawables) selection.Add(drawable);
    return selection;
  }
  static std::vector<CObject*> InOrder(const CZOrderSet& set) {
    std::vector<CObject*> items;
    // NextInOrder returns the item at pos and moves pos on, which is why the loop has no step of
    // its own; it ends when pos becomes null, at once for an empty set.
    for (CTreeNode* pos = set.GetMinNode(); pos;) items.push_back(set.NextInOrder(pos));
    return items;
  }
};

TEST_F(DiagramSelectionTest, HitsComeInDrawingOrderAndTheFirstListInChildOrderTakesAClick) {
  CDrawable* upper = AddBox(nullptr, {0, 0, 200, 200});
  CDrawable* lower = AddBox(nullptr, {100, 100, 300, 300});
  // Nested is placed relative to lower, so it covers 100 to 150 in the diagram. The point (120,
  // 120) therefore lies in all three boxes.
  CDrawable* nested = AddBox(lower, {0, 0, 50, 50});
  // Upper is first in child order but gets the highest z, so the expected order 1, 3, 5 can come
  // only from the z values and not from the order of adding.
  upper->SetZ1(5);
  lower->SetZ1(1);
  nested->SetZ1(3);
  CZOrderSet hits;
  diagram->HitTest(120, 120, hits);
  EXPECT_EQ(InOrder(hits), (std::vector<CObject*>{lower, nested, upper}));

  StandInDrawableType& listType = AddType("List", LISTBOX);
  auto* refusing = Add<StandInList>(listType, nullptr, {0, 0, 10, 10});
  refusing->takesClicks = false;
  // This list is created after the refusing one but lies in lower, which precedes both top-level
  // lists in child order. The walk goes into lower before it reaches them, so this list is asked
  // first.
  auto* first = Add<StandInList>(listType, lower, {0, 0, 10, 10});
  auto* second = Add<StandInList>(listType, nullptr, {0, 0, 10, 10});
  // The lists are 10 by 10 and the point lies outside all of them; which list takes the click is
  // decided here by takesClicks alone. Lower starts at (100, 100), so the list in it sees (50,
  // 60).
  EXPECT_EQ(diagram->ClickListAt(150, 160), first);
  // The point reaches each list relative to its parent.
  EXPECT_EQ(first->clicks, (std::vector<std::pair<std::int32_t, std::int32_t>>{{50, 60}}));
  EXPECT_TRUE(second->clicks.empty());
  first->takesClicks = false;
  // With the nested list refusing as well, the click passes over both refusing lists to the last
  // one.
  EXPECT_EQ(diagram->ClickListAt(150, 160), second);
  second->takesClicks = false;
  EXPECT_EQ(diagram->ClickListAt(150, 160), nullptr);
}

TEST_F(DiagramSelectionTest, SelectingAndHidingReachEveryDrawableBelowTheDiagram) {
  CDrawable* outer = AddBox(nullptr, {0, 0, 500, 500});
  CDrawable* inside = AddBox(outer, {10, 10, 100, 100});
  CDrawable* apart = AddBox(nullptr, {1000, 1000, 1100, 1100});
  StandInDrawableType& buttonType = AddType("Button", WIN_BUTTON);
  // The button lies two levels below the diagram, so finding it in the selection, and hidden
  // later, shows that the walks go deeper than the direct children.
  auto* button = Add<StandInWindow>(buttonType, inside, {0, 0, 20, 20});

  CSortedPtrSet all(4);
  EXPECT_TRUE(diagram->SelectAll(all));
  EXPECT_EQ(all.GetSize(), 4);
  for (CDrawable* drawable : {outer, inside, apart, static_cast<CDrawable*>(button)})
    EXPECT_GE(all.Find(drawable), 0);

  CSortedPtrSet banded(4);
  // The band from 0 to 600 holds outer and the two drawables nested in it; apart starts at 1000
  // and stays out.
  diagram->SelectInRect(0, 0, 600, 600, banded);
  EXPECT_EQ(banded.GetSize(), 3);
  EXPECT_LT(banded.Find(apart), 0);

  // The view does nothing on an update. It serves only as an identity that must arrive unchanged
  // at the button.
  struct SilentView final : IDocumentView {
    void OnUpdate(IDocumentView*, long, CObject*) override {}
  } view;
  diagram->HideControlWindows(&view);
  EXPECT_EQ(button->hidden, (std::vector<IDocumentView*>{&view}));
}

TEST_F(DiagramSelectionTest, ExtentsAreEmptyWithoutDrawablesAndCoverWhatCounts) {
  // Starts with values other than zero, so that an extent left untouched would not pass for an
  // empty one.
  CIntRect extent{5, 6, 7, 8};
  diagram->GetExtent(extent);
  EXPECT_EQ(extent, (CIntRect{0, 0, 0, 0}));

  CDrawable* left = AddBox(nullptr, {100, 200, 300, 400});
  CDrawable* right = AddBox(nullptr, {1000, 50, 1200, 250});
  // Relative to right's origin (1000, 50) this is 1150 to 1400 across and 200 to 350 down. It
  // sticks out of its parent, so the extent's right edge is 1400 and not 1200.
  CDrawable* inside = AddBox(right, {150, 150, 400, 300});
  diagram->GetExtent(extent);
  EXPECT_EQ(extent, (CIntRect{100, 50, 1400, 400}));

  // Right itself is not selected, so its top of 50 must not count: the top becomes 200, while the
  // nested box still brings the right edge to 1400.
  CSortedPtrSet selection = Selection({inside, left});
  diagram->GetSelectionExtent(selection, extent);
  EXPECT_EQ(extent, (CIntRect{100, 200, 1400, 400}));
  CSortedPtrSet none(4);
  diagram->GetSelectionExtent(none, extent);
  EXPECT_EQ(extent, (CIntRect{0, 0, 0, 0}));
}

TEST_F(DiagramSelectionTest, ScalingANestedSelectionScalesEachDrawableOnce) {
  CDrawable* outer = AddBox(nullptr, {100, 100, 300, 300});
  CDrawable* inner = AddBox(outer, {10, 10, 50, 50});
  CDrawable* other = AddBox(nullptr, {400, 400, 500, 500});
  ASSERT_FALSE(diagram->IsDocumentModified());
  // Inner is listed before its parent and is also reached through it. Its relative rectangle 10 to
  // 50 must become 20 to 100; scaling it twice would give 40 to 200. Outer keeps its corner at the
  // fixed point (100, 100), and its far edge becomes 100 + 200 * 2 = 500.
  diagram->ScaleSelection(Selection({inner, outer}), 2.0f, 100, 100);
  EXPECT_EQ(outer->GetRect(), (CIntRect{100, 100, 500, 500}));
  EXPECT_EQ(inner->GetRect(), (CIntRect{20, 20, 100, 100}));
  EXPECT_EQ(other->GetRect(), (CIntRect{400, 400, 500, 500}));
  EXPECT_TRUE(diagram->IsDocumentModified());
}

TEST_F(DiagramSelectionTest, ALinkScalesWithBothEndsOrReattachesTheOneThatMoved) {
  StandInDrawableType& linkType = AddType("Link", LINK);
  const CIntRect linkRect{100, 100, 200, 200};
  // Bits to be combined. Selecting the holder moves the source inside it, so the source counts as
  // moving without being in the selection itself.
  enum Selected { kLink = 1, kHolder = 2, kDestination = 4 };
  const struct {
    const char* what;
    int selected;
    Calls calls;
    CIntRect linkAfter;
  } cases[] = {
      {"both ends", kLink | kHolder | kDestination, {}, {200, 200, 400, 400}},
      {"only the destination", kLink | kDestination,
       {"reattach Destination", "destination decorators x2"}, linkRect},
      {"only the source, inside a selected drawable", kLink | kHolder,
       {"reattach Source", "source decorators x2"}, linkRect},
      {"neither end", kLink, {}, linkRect},
      {"the link not selected", kHolder | kDestination, {}, linkRect},
  };
  for (const auto& c : cases) {
    // Each case gets a diagram of its own, since scaling changes the rectangles. The new one is
    // built from the old one's type before the assignment gives up the old diagram.
    diagram = std::make_unique<CDiagram>(diagram->GetMetaType(), nullptr, nullptr, &owner);
    CDrawable* holder = Named(AddBox(nullptr, {1000, 1000, 1500, 1500}), "Holder");
    CDrawable* source = Named(AddBox(holder, {10, 10, 100, 100}), "Source");
    CDrawable* destination = Named(AddBox(nullptr, {3000, 3000, 3100, 3100}), "Destination");
    auto* link = new ScalingLink(&linkType, diagram.get(), &owner);
    diagram->AddTail(link);
    link->SetRect(linkRect);
    link->source = source;
    link->destination = destination;
    CSortedPtrSet selection(4);
    if (c.selected & kLink) selection.Add(link);
    if (c.selected & kHolder) selection.Add(holder);
    if (c.selected & kDestination) selection.Add(destination);
    // Scaling about (0, 0) doubles every coordinate, so a link that moves with both ends goes from
    // 100..200 to 200..400. With one end moved the link keeps its rectangle and is told about that
    // end only.
    diagram->ScaleSelection(selection, 2.0f, 0, 0);
    EXPECT_EQ(link->calls, c.calls) << c.what;
    EXPECT_EQ(link->GetRect(), c.linkAfter) << c.what;
  }
}

}  // namespace
}  // namespace zarn
