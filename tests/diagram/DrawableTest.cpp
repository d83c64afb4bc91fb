// Drawables: construction from their type, and the geometry, selection and link queries.
#include "diagram/Drawable.h"

#include <gtest/gtest.h>

#include <vector>

#include "DrawableFixture.h"
#include "base/SortedPtrSet.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInDrawableType;
using testing::StandInLink;

// Builds small trees of drawables under a diagram and checks what they answer about themselves.
// The first tests cover construction: which settings come from the type, how centring works and
// which arguments are refused. The others cover queries that climb or descend the tree, such as
// absolute positions, extents, z-order keys, selection and attached links. A drawable's rectangle
// is relative to its drawable parent, so expected canvas positions are sums along the chain of
// ancestors, and the climb ends at the first ancestor that is not a drawable.
class DrawableTest : public DrawableFixture {};

TEST_F(DrawableTest, ANewDrawableTakesItsTypesSettings) {
  // The array just provides two distinct addresses to tell the menus apart; the test compares the
  // pointers and does not read through them.
  char menus[2];
  StandInDrawableType& type = AddType("Shape", NODE);
  type.x = 10;
  type.y = 20;
  type.width = 100;
  type.height = 50;
  type.minWidth = 5;
  type.minHeight = 6;
  type.maxWidth = 700;
  type.maxHeight = 800;
  type.secondDepth = 7;
  type.fg = 0x123456;
  type.bg = 0xABCDEF;
  type.side = 1;
  type.diagramMenu = reinterpret_cast<CMenuDef*>(&menus[0]);
  type.selectionMenu = reinterpret_cast<CMenuDef*>(&menus[1]);
  type.selectable = false;
  type.keepRatio = true;
  type.toolTip = "from the type";

  CDrawable drawable(&type, diagram.get(), &owner);
  // The type gives a position and a size, while the drawable keeps two corners: 10 + 100 = 110 and
  // 20 + 50 = 70.
  EXPECT_EQ(drawable.GetRect(), (CIntRect{10, 20, 110, 70}));
  EXPECT_EQ(drawable.GetZ1(), 0);
  EXPECT_EQ(drawable.GetZ2(), 7);
  EXPECT_EQ(drawable.GetMinWidth(), 5);
  EXPECT_EQ(drawable.GetMinHeight(), 6);
  EXPECT_EQ(drawable.GetMaxWidth(), 700);
  EXPECT_EQ(drawable.GetMaxHeight(), 800);
  EXPECT_EQ(drawable.GetFg(), 0x123456u);
  EXPECT_EQ(drawable.GetBg(), 0xABCDEFu);
  EXPECT_EQ(drawable.GetLinkMove(), 1);
  EXPECT_EQ(drawable.GetDiagramMenu(), type.diagramMenu);
  EXPECT_EQ(drawable.GetSelectionMenu(), type.selectionMenu);
  // The type's selectable = false leaves out kDrawableSelectable, and keepRatio = true adds
  // kDrawableKeepRatio.
  EXPECT_EQ(drawable.GetFlags(), kDrawableVisible | kDrawableMoveable | kDrawableKeepRatio |
                                     kDrawableResizeable);
  EXPECT_EQ(drawable.GetToolTip(), "from the type");
  // The type's tool tip is a fallback that the drawable's own text overrides.
  drawable.SetToolTip("own");
  EXPECT_EQ(drawable.GetToolTip(), "own");
}

TEST_F(DrawableTest, ACentredTypeStartsCentredInItsParentRoundingDown) {
  StandInDrawableType& centred = AddType("Centred", NODE);
  centred.centreX = true;
  centred.centreY = true;
  centred.x = 5;
  centred.y = 5;
  centred.width = 100;
  centred.height = 301;
  CDrawable* parent = AddBox(nullptr, {1000, 1000, 1301, 1100});
  CDrawable child(&centred, parent, &owner);
  // (301 - 100) >> 1 = 100, and (100 - 301) >> 1 = -101: the shift rounds toward minus infinity.
  EXPECT_EQ(child.GetRect(), (CIntRect{100, -101, 200, 200}));
  // At the top level nothing is centred.
  CDrawable topLevel(&centred, diagram.get(), &owner);
  // The parent here is the diagram, so the type's x and y of 5 apply; under the drawable parent
  // above they were ignored in favour of centring.
  EXPECT_EQ(topLevel.GetRect(), (CIntRect{5, 5, 105, 306}));
}

TEST_F(DrawableTest, ADrawableNeedsAParentAndADrawableType) {
  // The constructor reports a refusal by throwing, so this turns the exception into a code that
  // can be compared, with ERR_NONE when construction succeeds.
  auto codeOf = [&](CMetaType* type, CInstance* parent) {
    try {
      CDrawable drawable(type, parent, &owner);
    } catch (const CzARNPLError& error) {
      return error.code;
    }
    return ERR_NONE;
  };
  EXPECT_EQ(codeOf(boxType, nullptr), ERR_CREATION);
  // A plain CMetaType with the table of a NODE is still refused: the type object itself has to be
  // a drawable type.
  CMetaType plain("Plain", nullptr, this, TableOf(NODE), NODE);
  EXPECT_EQ(codeOf(&plain, diagram.get()), ERR_CREATION);
}

TEST_F(DrawableTest, PositionsAddUpOverDrawableAncestorsOnly) {
  CDrawable* outer = AddBox(nullptr, {100, 200, 900, 900});
  CDrawable* middle = AddBox(outer, {10, 20, 15, 27});
  CDrawable* inner = AddBox(middle, {1, 2, 3, 4});
  std::int32_t x = 0, y = 0;
  // The sum includes the drawable's own corner, 100 + 10 + 1 = 111 and 200 + 20 + 2 = 222, and the
  // return value is the first ancestor that is not a drawable.
  EXPECT_EQ(inner->GetAbsoluteOrigin(x, y), diagram.get());
  EXPECT_EQ(x, 111);
  EXPECT_EQ(y, 222);
  // The parent offset leaves out the drawable's own corner, so it is 110 and 220 here and zero for
  // a drawable directly in the diagram.
  inner->GetParentOffset(x, y);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 220);
  outer->GetParentOffset(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Half the size is truncated: middle is 5 by 7, so its centre is 110 + 2 and 220 + 3.
  middle->GetCentre(x, y);
  EXPECT_EQ(x, 112);
  EXPECT_EQ(y, 223);
  EXPECT_EQ(inner->GetAbsoluteRect(), (CIntRect{111, 222, 113, 224}));

  // Moving keeps the size of 5 by 7, so the far corner follows to -45 and 47.
  middle->MoveTo(-50, 40);
  EXPECT_EQ(middle->GetRect(), (CIntRect{-50, 40, -45, 47}));
  // Sums of stored coordinates saturate instead of overflowing.
  outer->SetRect({2147483600, 0, 2147483640, 10});
  middle->MoveTo(2000, 40);
  inner->GetAbsoluteOrigin(x, y);
  EXPECT_EQ(x, 2147483647);
}

TEST_F(DrawableTest, TheDeviceRectangleIsTruncatedAtTheZoomWithYUp) {
  CDrawable* drawable = AddBox(nullptr, {100, 200, 400, 500});
  CIntRect device;
  // The offset is added before the zoom and y is negated: (100 + 10) * 0.74 = 81.4 gives 81, and
  // (200 + 20) * 0.74 = 162.8 gives -162.
  drawable->GetDeviceRect(device, 0.74f, 10, 20);
  EXPECT_EQ(device, (CIntRect{81, -162, 303, -384}));
  drawable->GetDeviceRect(device, 1.0f, 0, 0);
  EXPECT_EQ(device, (CIntRect{100, -200, 400, -500}));
}

TEST_F(DrawableTest, TheExtentReplacesAnEmptyRectangleAndSkipsInvisibleSubtrees) {
  CDrawable* first = AddBox(nullptr, {100, 200, 300, 400});
  CDrawable* second = AddBox(nullptr, {50, 250, 120, 600});
  CDrawable* hidden = AddBox(nullptr, {0, 0, 10, 10});
  hidden->SetFlag(kDrawableVisible, false);
  AddBox(hidden, {5000, 5000, 6000, 6000});
  AddBox(second, {100, 300, 200, 500});  // reaches (250, 750) on the canvas

  CIntRect extent;
  // The empty rectangle must be replaced, not joined, or its corner at (0, 0) would pull the
  // extent to the origin.
  first->UnionExtent(extent);
  EXPECT_EQ(extent, (CIntRect{100, 200, 300, 400}));
  second->UnionExtent(extent);
  EXPECT_EQ(extent, (CIntRect{50, 200, 300, 750}));
  // Neither the hidden box nor its visible child counts; otherwise the extent would reach from 0
  // to 6000.
  hidden->UnionExtent(extent);
  EXPECT_EQ(extent, (CIntRect{50, 200, 300, 750}));
}

TEST_F(DrawableTest, AboveParentDrawablesTakeTheKeyOfTheirFirstOrdinaryAncestor) {
  StandInDrawableType& above = AddType("Above", NODE);
  above.aboveParent = true;
  CDrawable* base = AddBox(nullptr, {0, 0, 100, 100});
  base->SetZ1(5);
  CDrawable* child = Add(above, base, {0, 0, 10, 10});
  child->SetZ1(9);
  CDrawable* grandChild = Add(above, child, {0, 0, 5, 5});
  grandChild->SetZ1(12);
  // An ordinary drawable keeps its own key of 3 even beneath two that borrow theirs from base.
  CDrawable* ordinary = AddBox(grandChild, {0, 0, 1, 1});
  ordinary->SetZ1(3);
  // With no drawable ancestor to borrow from, an above-parent drawable falls back on its own key.
  CDrawable* topAbove = Add(above, nullptr, {0, 0, 10, 10});
  topAbove->SetZ1(40);
  EXPECT_EQ(base->GetZOrderKey(), 5);
  EXPECT_EQ(child->GetZOrderKey(), 5);
  EXPECT_EQ(grandChild->GetZOrderKey(), 5);
  EXPECT_EQ(ordinary->GetZOrderKey(), 3);
  EXPECT_EQ(topAbove->GetZOrderKey(), 40);
}

TEST_F(DrawableTest, SelectionQueriesWalkDrawableAncestors) {
  CDrawable* outer = AddBox(nullptr, {0, 0, 100, 100});
  CDrawable* middle = AddBox(outer, {0, 0, 50, 50});
  CDrawable* inner = AddBox(middle, {0, 0, 10, 10});
  CDrawable* other = AddBox(nullptr, {0, 0, 10, 10});
  CSortedPtrSet set(10);
  EXPECT_EQ(inner->FindOutermostIn(set), nullptr);
  set.Add(middle);
  // The state is 1 for a drawable that is in the set itself, 2 for one with an ancestor in it and
  // 0 otherwise.
  EXPECT_EQ(middle->SelectionState(set), 1);
  EXPECT_EQ(inner->SelectionState(set), 2);
  EXPECT_EQ(outer->SelectionState(set), 0);
  EXPECT_EQ(other->SelectionState(set), 0);
  EXPECT_FALSE(middle->HasAncestorIn(set));
  EXPECT_TRUE(middle->IsSelfOrAncestorIn(set));
  EXPECT_TRUE(inner->HasAncestorIn(set));
  EXPECT_FALSE(outer->IsSelfOrAncestorIn(set));
  EXPECT_EQ(inner->FindOutermostIn(set), middle);
  set.Add(outer);
  EXPECT_EQ(inner->FindOutermostIn(set), outer);
  // Now middle and its ancestor outer are both in the set, and the drawable's own membership takes
  // precedence over the ancestor's.
  EXPECT_EQ(middle->SelectionState(set), 1);
}

TEST_F(DrawableTest, AttachedLinksAreTheDiagramsLinksEndingInTheDrawableOrInside) {
  StandInDrawableType& linkType = AddType("Line", LINK);
  CDrawable* node = AddBox(nullptr, {0, 0, 100, 100});
  CDrawable* part = AddBox(node, {0, 0, 10, 10});
  CDrawable* other = AddBox(nullptr, {200, 0, 300, 100});
  // The links share one rectangle, so they can be told apart by their ends and their parent, not
  // by geometry.
  auto link = [&](CInstance* parent, CInstance* source, CInstance* destination) {
    auto* added = Add<StandInLink>(linkType, parent, {0, 0, 300, 100});
    added->source = source;
    added->destination = destination;
    return added;
  };
  StandInLink* fromPart = link(nullptr, part, other);
  StandInLink* toNode = link(nullptr, other, node);
  link(nullptr, other, other);
  StandInLink* bothEnds = link(nullptr, node, part);
  link(other, node, part);  // not directly in the diagram
  link(nullptr, nullptr, nullptr);

  CObList links;
  EXPECT_TRUE(node->GetAttachedLinks(links));
  std::vector<CObject*> found;
  for (POSITION pos = links.GetHeadPosition(); pos;) found.push_back(links.GetNext(pos));
  // The result follows the order of creation, and bothEnds appears once although its source and
  // destination both lie in node.
  EXPECT_EQ(found, (std::vector<CObject*>{fromPart, toNode, bothEnds}));

  CObList partLinks;
  EXPECT_TRUE(part->GetAttachedLinks(partLinks));
  // These are fromPart and bothEnds; toNode ends in the enclosing node, which does not count as
  // ending in the part.
  EXPECT_EQ(partLinks.GetCount(), 2);

  CMetaType projectType("Project", nullptr, this, TableOf(PROJECT), PROJECT);
  CDocumentInstance project(&projectType, nullptr, nullptr, &owner);
  CDrawable* outside = AddBox(&project, {0, 0, 10, 10});
  CObList none;
  // A drawable with no diagram above it still succeeds and yields an empty list.
  EXPECT_TRUE(outside->GetAttachedLinks(none));
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
}  // namespace zarn
