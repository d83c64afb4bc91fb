// Diagrams: the z extremes, moving drawables forward and back, the countdown and renumbering,
// the stacking of new and pasted drawables, and the diagram's instance factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInDrawableType;

// The fixture makes rows of boxes from a list of z values and reads the values back in the same
// order, so each test can state its before and after as plain numbers.
class DiagramZOrderTest : public DrawableFixture {
 protected:
  void FreshDiagram() {
    // A new diagram also starts with a full countdown, which the tests that run several cases in a
    // loop depend on.
    diagram = std::make_unique<CDiagram>(diagram->GetMetaType(), nullptr, nullptr, &owner);
  }
  // Top-level boxes with these z values, in child order.
  std::vector<CDrawable*> Boxes(const std::vector<std::int32_t>& zs) {
    std::vector<CDrawable*> boxes;
    for (std::int32_t z : zs) {
      boxes.push_back(AddBox(nullptr, {0, 0, 100, 100}));
      boxes.back()->SetZ1(z);
    }
    return boxes;
  }
  static std::vector<std::int32_t> Zs(const std::vector<CDrawable*>& drawables) {
    std::vector<std::int32_t> zs;
    for (const CDrawable* drawable : drawables) zs.push_back(drawable->GetZ1());
    return zs;
  }
};

TEST_F(DiagramZOrderTest, AnEmptyDiagramHasZExtremeZeroAndAFullCountdown) {
  EXPECT_EQ(diagram->GetZExtreme(true), 0);
  EXPECT_EQ(diagram->GetZExtreme(false), 0);
  EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart);
}

TEST_F(DiagramZOrderTest, ZExtremesIncludeNestedDrawables) {
  std::vector<CDrawable*> boxes = Boxes({4, 9});
  // Both extremes sit on nested boxes: the top-level ones alone would give 4 and 9 instead of -2
  // and 30.
  AddBox(boxes[0], {0, 0, 10, 10})->SetZ1(-2);
  AddBox(boxes[1], {0, 0, 10, 10})->SetZ1(30);
  EXPECT_EQ(diagram->GetZExtreme(true), -2);
  EXPECT_EQ(diagram->GetZExtreme(false), 30);
}

// One case of a change: moved is an index into before, and after lists the values in the same
// child order, not in drawing order.
struct ZChange {
  const char* name;
  std::vector<std::int32_t> before;
  int moved;
  bool toBack;
  bool absolute;
  std::vector<std::int32_t> after;
};

TEST_F(DiagramZOrderTest, ChangingTheZOrderSwapsWithTheNearestOrGoesPastTheExtreme) {
  // A single step trades values with the nearest drawable in that direction, so no new value
  // appears. An absolute move takes the extreme plus or minus one: 10 gives 11 at the front, 0
  // gives -1 at the back. The moved drawable counts towards the extreme itself, so a lone one at 3
  // goes to 2.
  const ZChange cases[] = {
      {"one step forward swaps", {0, 5, 10}, 0, false, false, {5, 0, 10}},
      {"one step back swaps", {0, 5, 10}, 2, true, false, {0, 10, 5}},
      {"the nearest, not the next in child order", {0, 10, 5}, 0, false, false, {5, 10, 0}},
      {"back at the back changes nothing", {0, 5, 10}, 0, true, false, {0, 5, 10}},
      {"front at the front changes nothing", {0, 5, 10}, 2, false, false, {0, 5, 10}},
      {"the first found of equal neighbours", {0, 5, 5}, 0, false, false, {5, 0, 5}},
      {"to the very front", {0, 5, 10}, 0, false, true, {11, 5, 10}},
      {"to the very back", {0, 5, 10}, 2, true, true, {0, 5, -1}},
      {"the only drawable to the back", {3}, 0, true, true, {2}},
  };
  for (const ZChange& c : cases) {
    FreshDiagram();
    std::vector<CDrawable*> boxes = Boxes(c.before);
    const std::int32_t result = diagram->ChangeZOrder(*boxes[c.moved], c.toBack, c.absolute);
    EXPECT_EQ(Zs(boxes), c.after) << c.name;
    // The result is the z that the drawable has after the change, also when nothing was changed.
    EXPECT_EQ(result, boxes[c.moved]->GetZ1()) << c.name;
    // Even a change that changes nothing uses up a count.
    EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart - 1) << c.name;
  }
}

TEST_F(DiagramZOrderTest, AnAboveParentChildMovesTheAncestorItIsDrawnWith) {
  StandInDrawableType& above = AddType("Label", NODE);
  above.aboveParent = true;
  std::vector<CDrawable*> boxes = Boxes({3, 8});
  CDrawable* child = Add(above, boxes[0], {0, 0, 10, 10});
  CDrawable* grandChild = Add(above, child, {0, 0, 5, 5});
  // Labels are drawn with their parent whatever their own z, but 20 and 21 still count towards the
  // extreme, so the front is 21 + 1 = 22.
  child->SetZ1(20);
  grandChild->SetZ1(21);
  // Neither label is moved: the change climbs from the grandchild past its AboveParent parent to
  // the first box, and the result is that box's z.
  EXPECT_EQ(diagram->ChangeZOrder(*grandChild, false, true), 22);
  EXPECT_EQ(boxes[0]->GetZ1(), 22);
  EXPECT_EQ(child->GetZ1(), 20);
  EXPECT_EQ(grandChild->GetZ1(), 21);
  // One step forward from 22 finds nothing above: the ancestor stays in front.
  EXPECT_EQ(diagram->ChangeZOrder(*child, false, false), 22);
  EXPECT_EQ(Zs(boxes), (std::vector<std::int32_t>{22, 8}));
}

// Each value is replaced by its rank among the different values. In the last case -3 occurs twice
// and both become 0, 8 becomes 1, and the largest 32-bit value becomes 2.
TEST_F(DiagramZOrderTest, RenumberingKeepsTheOrderAndGivesEqualValuesEqualNumbers) {
  const struct {
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> after;
  } cases[] = {
      {{7, 12, 40}, {0, 1, 2}},
      {{40, 7, 12}, {2, 0, 1}},
      {{0, 5, 5, 10}, {0, 1, 1, 2}},
      {{-3, 8, -3, 2147483647}, {0, 1, 0, 2}},
  };
  for (const auto& c : cases) {
    FreshDiagram();
    std::vector<CDrawable*> boxes = Boxes(c.before);
    // Uses up one count, so that the full countdown checked below must come from RenumberZ. The
    // call may also swap values, so the z values are put back before the renumbering.
    diagram->ChangeZOrder(*boxes[0], true, false);
    for (std::size_t i = 0; i < c.before.size(); ++i) boxes[i]->SetZ1(c.before[i]);
    diagram->RenumberZ();
    EXPECT_EQ(Zs(boxes), c.after);
    EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart);
  }
}

TEST_F(DiagramZOrderTest, RenumberingReachesNestedDrawables) {
  std::vector<CDrawable*> boxes = Boxes({50, 10});
  CDrawable* inner = AddBox(boxes[0], {0, 0, 10, 10});
  inner->SetZ1(30);
  // One numbering runs through the whole diagram and does not start again for each parent: 10, 30
  // and 50 become 0, 1 and 2, and the nested box gets the 1 between the two top-level ones.
  diagram->RenumberZ();
  EXPECT_EQ(Zs({boxes[0], boxes[1], inner}), (std::vector<std::int32_t>{2, 0, 1}));
}

TEST_F(DiagramZOrderTest, TheThousandthChangeRenumbersInDrawingOrder) {
  std::vector<CDrawable*> boxes = Boxes({0, 5, 10});
  // The first box is already at the back, so these changes leave the order alone and only count
  // down, stopping with one count left.
  for (int change = 1; change < CDiagram::kZCountdownStart; ++change)
    diagram->ChangeZOrder(*boxes[0], true, false);
  EXPECT_EQ(Zs(boxes), (std::vector<std::int32_t>{0, 5, 10}));
  EXPECT_EQ(diagram->GetZCountdown(), 1);
  // The last count is used by a real move: the box goes from 0 to 11, then 5, 10 and 11 are
  // renumbered to 0, 1 and 2. The result is the new number 2, not 11, so a caller gets the value
  // that the drawable really has.
  EXPECT_EQ(diagram->ChangeZOrder(*boxes[0], false, true), 2);
  EXPECT_EQ(Zs(boxes), (std::vector<std::int32_t>{2, 0, 1}));
  EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart);
}

// The registered slot is put back after each test.
class DiagramRegistrationTest : public DiagramZOrderTest {
 protected:
  // The old factory is read in the initializer list, which runs before the body registers the new
  // one. Read any later, it would be the new factory, and the destructor could not restore the
  // slot.
  DiagramRegistrationTest() : previousFactory_(GetInstanceFactory(DIAGRAM)) {
    RegisterDiagramInstances();
  }
  ~DiagramRegistrationTest() override { SetInstanceFactory(DIAGRAM, previousFactory_); }

 private:
  InstanceFactory previousFactory_;
};

TEST_F(DiagramZOrderTest, ANewDrawableGoesInFrontOfEverythingInItsDiagram) {
  std::vector<CDrawable*> boxes = Boxes({4, 2});
  AddBox(boxes[1], {0, 0, 10, 10})->SetZ1(9);
  // As the document does: stacked before it joins its parent, here a nested one.
  auto* fresh = static_cast<CDrawable*>(boxType->CreateInstance(boxes[0], boxes[0]));
  // The new box is not among the children yet, so the diagram is found through the parent passed
  // in. The highest z is the 9 in the other box, hence 10, although the parent's own z is only 4.
  CDiagram::StackNewDrawable(*fresh, *boxes[0]);
  boxes[0]->AddTail(fresh);
  EXPECT_EQ(fresh->GetZ1(), 10);
}

// Pasted children and theirs go in front of the rest, the highest of which may be nested,
// in their own order, equal values staying equal; the rest keep their values.
TEST_F(DiagramZOrderTest, StackedOnTopChildrenKeepTheirOrderAboveEveryOtherDrawable) {
  std::vector<CDrawable*> kept = Boxes({4, 2});
  AddBox(kept[1], {0, 0, 10, 10})->SetZ1(9);
  std::vector<CDrawable*> pasted = Boxes({7, 1, 7});
  CDrawable* caption = AddBox(pasted[1], {0, 0, 10, 10});
  caption->SetZ1(3);
  // The others reach up to the nested 9, so numbering starts at 10. The pasted subtrees hold 7, 1,
  // 7 and 3: 1 becomes 10, 3 becomes 11, and both sevens become 12. The caption is not in the list
  // passed in and is reached through its parent.
  diagram->StackOnTop(std::vector<CInstance*>(pasted.begin(), pasted.end()));
  EXPECT_EQ(Zs(pasted), (std::vector<std::int32_t>{12, 10, 12}));
  EXPECT_EQ(caption->GetZ1(), 11);
  EXPECT_EQ(Zs(kept), (std::vector<std::int32_t>{4, 2}));
  EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart) << "no change of order";
}

TEST_F(DiagramZOrderTest, ADrawableOutsideTheDiagramKeepsItsZ) {
  // The drawable hangs below a project with no diagram above it, so there is no z order for it to
  // be stacked in.
  CMetaType projectType("Project", nullptr, this, TableOf(PROJECT), PROJECT);
  CProject project(&projectType, nullptr, nullptr, &owner);
  auto* loose = static_cast<CDrawable*>(boxType->CreateInstance(&project, &project));
  project.AddTail(loose);
  loose->SetZ1(5);
  CDiagram::StackNewDrawable(*loose, project);
  EXPECT_EQ(loose->GetZ1(), 5);
  AddBox(nullptr, {0, 0, 10, 10})->SetZ1(9);
  // Asked of a diagram that does not contain the drawable, the change returns its z as it stands;
  // counting the 9 in this diagram would have given 10. Unlike a change without effect inside the
  // diagram, this one uses up no count.
  EXPECT_EQ(diagram->ChangeZOrder(*loose, false, true), 5);
  EXPECT_EQ(diagram->GetZCountdown(), CDiagram::kZCountdownStart);
}

// A diagram type that gives new diagrams its background colour.
class ColouredDiagramType final : public CMetaType, public IDiagramTypeDefaults {
 public:
  using CMetaType::CMetaType;
  // Differs from the 0xFFFFFF expected for a plain type, so the test can tell a colour taken from
  // the type from the default.
  std::uint32_t GetBg() const override { return 0xC0C0C0; }
};

// Both types have the kind DIAGRAM and go through the same factory. Only the first offers
// IDiagramTypeDefaults; the plain one leaves the diagram with 0xFFFFFF.
TEST_F(DiagramRegistrationTest, TheFactoryMakesDiagramsWithTheirTypesBackground) {
  ColouredDiagramType coloured("Grey", nullptr, this, TableOf(DIAGRAM), DIAGRAM);
  CMetaType plain("Plain", nullptr, this, TableOf(DIAGRAM), DIAGRAM);
  const struct {
    CMetaType* type;
    std::uint32_t background;
  } cases[] = {{&coloured, 0xC0C0C0}, {&plain, 0xFFFFFF}};
  for (const auto& c : cases) {
    CInstance* made = MakeKindInstance(*c.type, nullptr, nullptr);
    CDiagram* madeDiagram = CDiagram::From(made);
    ASSERT_NE(madeDiagram, nullptr) << c.type->GetTypeName();
    EXPECT_EQ(madeDiagram->GetBackgroundColour(), c.background);
    // Starts at -1, so that the zeros must have been written by GetLastClick.
    std::int32_t x = -1, y = -1;
    madeDiagram->GetLastClick(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The instance was made without a parent, so the test deletes it itself.
    delete made;
  }
}

}  // namespace
}  // namespace zarn
