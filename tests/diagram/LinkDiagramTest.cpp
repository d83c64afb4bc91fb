// Links in their diagram and document: scaling a selection by which of a link's ends moved
// with it, and deleting a shape with the links at it or at anything inside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "app/DocumentFixture.h"
#include "base/SortedPtrSet.h"
#include "diagram/Diagram.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"

namespace zarn {
namespace {

class LinkScaleSelectionTest : public testing::LinkFixture {
 protected:
  LinkScaleSelectionTest()
      : arrowType(std::make_unique<CMetaLink>("Arrow", nullptr, this, TableOf(LINK))) {}
  // The links go before their type does.
  ~LinkScaleSelectionTest() override { diagram.reset(); }

  // As a member of the derived class it would be destroyed before the base's diagram, whose links
  // were made with a pointer to it; hence the reset in the destructor.
  std::unique_ptr<CMetaLink> arrowType;
};

TEST_F(LinkScaleSelectionTest, ALinkScalesByWhichOfItsEndsMoveWithTheSelection) {
  // With both ends selected every point scales: about (0, 0) by 0.5, (1400, 1200) becomes (700,
  // 600). With one, that end follows its box and the other stays: about x = 3200, 3000 becomes
  // 3200 - 200 * 0.5 = 3100.
  struct Case {
    const char* what;
    bool source, destination;
    CPoint about;
    std::vector<CPoint> points;
    // A decorator is halved, from 20 to 10, when the shape at its own end is selected. The link is
    // selected in each case, and that alone leaves both at 20.
    std::int32_t sourceLength, destinationLength;
  } cases[] = {
      {"both", true, true, {0, 0}, {{700, 600}, {1500, 600}}, 10, 10},
      {"only the destination", false, true, {3200, 1200}, {{1400, 1200}, {3100, 1200}}, 20, 10},
      {"only the source", true, false, {1200, 1200}, {{1300, 1200}, {3000, 1200}}, 10, 20},
      {"neither", false, false, {0, 0}, {{1400, 1200}, {3000, 1200}}, 20, 20},
  };
  auto* sheet = static_cast<CDiagram*>(diagram.get());
  for (const Case& c : cases) {
    // Earlier cases' boxes and links stay in the diagram, but outside this case's selection.
    CDrawable* sourceBox = AddBox(nullptr, {1000, 1000, 1400, 1400});
    CDrawable* destinationBox = AddBox(nullptr, {3000, 1000, 3400, 1400});
    auto* link = new CLink(arrowType.get(), diagram.get(), &owner);
    diagram->AddTail(link);
    ASSERT_TRUE(link->SetPoints({{1400, 1200}, {3000, 1200}}, sourceBox, destinationBox));
    link->AddDecorator(1, DECOR_ARROW, 20, 10, 0);
    link->AddDecorator(0, DECOR_ARROW, 20, 10, 0);
    CSortedPtrSet selection(4);
    selection.Add(link);
    if (c.source) selection.Add(sourceBox);
    if (c.destination) selection.Add(destinationBox);
    sheet->ScaleSelection(selection, 0.5f, c.about.x, c.about.y);
    EXPECT_EQ(link->GetPoints(), c.points) << c.what;
    EXPECT_EQ(link->GetDecorators(true)[0]->GetLength(), c.sourceLength) << c.what;
    EXPECT_EQ(link->GetDecorators(false)[0]->GetLength(), c.destinationLength) << c.what;
  }
}

CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*,
                             IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

// The document with the diagram layer's diagrams, links and drawable types, and nodes that are
// plain drawables.
class LinkDocumentTest : public testing::DocumentFixture {
 protected:
  LinkDocumentTest() {
    RegisterDiagramInstances();
    RegisterLinkInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    RegisterDrawableTypeFactories(registry);
  }
};

TEST_F(LinkDocumentTest, DeletingAShapeTakesTheLinksAtItAndAtItsDescendantsAnnouncedFirst) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  Type("DIAGRAM", "Sheet");
  Type("NODE", "Box");
  Type("LINK", "Line");
  CInstance* sheet = Add("Sheet", root, "sheet");
  CInstance* box = Add("Box", sheet, "box");
  CInstance* inner = Add("Box", box, "inner");
  CInstance* deeper = Add("Box", inner, "deeper");
  CInstance* other = Add("Box", sheet, "other");
  // The links are children of the sheet, not of the box, so the first three go because of an end
  // and not as part of the box's subtree. The last two have no end at the box or below it.
  struct Made {
    const char* name;
    CInstance* source;
    CInstance* destination;
  } links[] = {{"toBox", other, box},
               {"fromInner", inner, other},
               {"toDeeper", other, deeper},
               {"elsewhere", other, other},
               {"toSheet", sheet, other}};
  // Held as CObject pointers to match what the view is told. After the deletion the first three
  // are good for comparing addresses only and must not be dereferenced.
  std::vector<CObject*> made;
  for (const Made& line : links) {
    CLink* link = CLink::From(Add("Line", sheet, line.name));
    ASSERT_NE(link, nullptr) << line.name;
    ASSERT_TRUE(link->SetPoints({{10, 10}, {500, 500}}, line.source, line.destination));
    made.push_back(link);
  }
  std::vector<testing::Told> log;
  testing::FakeForm view("view", log);
  document->AddView(&view);
  ASSERT_EQ(document->DeleteInstance(box), ERR_NONE);
  EXPECT_EQ(ChildNames(sheet), (std::vector<std::string>{"other", "elsewhere", "toSheet"}));
  // The views hear of each link before it goes.
  std::vector<CObject*> announced;
  for (const testing::Told& told : log)
    if (told.hint == HINT_DELETED) announced.push_back(told.object);
  // Comparing the whole list also shows that no HINT_DELETED named the box, inner or deeper, and
  // that the links are told in the order they were added.
  EXPECT_EQ(announced, (std::vector<CObject*>{made[0], made[1], made[2]}));
  // The view is a local that the document was given, so it is handed to Forget before it goes out
  // of scope.
  Forget(&view);
}

}  // namespace
}  // namespace zarn
