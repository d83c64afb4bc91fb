// Diagram meta types: the background of new diagrams, and the diagram rows on a diagram: its
// background, the extent of its drawables and the last click in a view.
#include "diagram/MetaDiagram.h"

#include <gtest/gtest.h>

#include <memory>

#include "MetaTypesFixture.h"
#include "diagram/Diagram.h"
#include "diagram/MetaListBox.h"

namespace zarn::testing {
namespace {

class MetaDiagramTest : public MetaTypesFixture {
 protected:
  // The current factory is saved in the initialiser list, which runs before the body registers the
  // real one. The other way round, the destructor would restore the factory it is meant to remove.
  MetaDiagramTest() : previous_(GetInstanceFactory(DIAGRAM)) { RegisterDiagramInstances(); }
  ~MetaDiagramTest() override {
    // Deletes the diagrams while the factory they were made with is still registered and the base
    // fixture's members are still alive.
    diagrams.clear();
    SetInstanceFactory(DIAGRAM, previous_);
  }

  // Makes a diagram with neither parent nor owner, so the diagrams vector owns it. The returned
  // reference stays valid when the vector grows, since only the pointers move.
  CDiagram& NewDiagram(CMetaType& type) {
    diagrams.emplace_back(type.CreateInstance(nullptr, nullptr));
    auto* made = dynamic_cast<CDiagram*>(diagrams.back().get());
    EXPECT_NE(made, nullptr);
    return *made;
  }
  // A list drawable in parent at rect (relative to parent).
  FakeList& Place(CMetaType& type, CInstance& parent, CIntRect rect) {
    auto* drawable = new FakeList(&type, &parent, &owner);
    parent.AddTail(drawable);
    drawable->SetRect(rect);
    return *drawable;
  }
  // Checks the error code as well as returning the number, so a row that fails is reported by name
  // and not mistaken for a zero.
  static std::int32_t Read(CInstance& instance, const char* row) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(row, value), ERR_NONE) << row;
    return value.GetInteger();
  }

  std::vector<std::unique_ptr<CInstance>> diagrams;

 private:
  InstanceFactory previous_;
};

TEST_F(MetaDiagramTest, DiagramsStartWhiteAndATypeLevelBgColoursOnlyLaterOnes) {
  auto& sheet = Make<CMetaDiagram>("DIAGRAM", "Sheet");
  EXPECT_EQ(sheet.GetKind(), DIAGRAM);
  EXPECT_EQ(sheet.GetBg(), 0xFFFFFFu);
  CDiagram& first = NewDiagram(sheet);
  EXPECT_EQ(first.GetBackgroundColour(), 0xFFFFFFu);

  ASSERT_EQ(model.SetTypeProperty(&sheet, "Bg", Integer(0xC0C0C0)), ERR_NONE);
  // Made after the type changed, while first was made before it. The pair shows that a diagram
  // takes its colour once, at creation.
  CDiagram& second = NewDiagram(sheet);
  EXPECT_EQ(second.GetBackgroundColour(), 0xC0C0C0u);
  EXPECT_EQ(first.GetBackgroundColour(), 0xFFFFFFu);
  EXPECT_EQ(Make<CMetaDiagram>("Sheet", "Plan").GetBg(), 0xC0C0C0u);

  // On a diagram the row is the diagram's own colour.
  EXPECT_EQ(Read(first, "Bg"), 0xFFFFFF);
  ASSERT_EQ(first.SetPropertyValue("Bg", Integer(0x102030)), ERR_NONE);
  EXPECT_EQ(first.GetBackgroundColour(), 0x102030u);
  EXPECT_EQ(sheet.GetBg(), 0xC0C0C0u);
}

TEST_F(MetaDiagramTest, TheExtentRowsMeasureTheDrawablesNestedOnesIncluded) {
  auto& sheet = Make<CMetaDiagram>("DIAGRAM", "Sheet");
  auto& list = Make<CMetaListBox>("LISTBOX", "List");
  CDiagram& diagram = NewDiagram(sheet);
  const char* rows[] = {"LeftX", "TopY", "RightX", "BottomY"};
  // An empty diagram answers 0 for all four edges and reports no error.
  for (const char* row : rows) EXPECT_EQ(Read(diagram, row), 0) << row;

  FakeList& outer = Place(list, diagram, {100, 200, 400, 500});
  // Reaches out of its parent: (350, 450) to (550, 550) on the diagram.
  Place(list, outer, {250, 250, 450, 350});
  Place(list, diagram, {-50, 20, 0, 60});
  // The left -50 and top 20 come from the last list placed. The right 550 and bottom 550 come from
  // the nested list, as its parent ends at 400 and 500.
  const std::int32_t expected[] = {-50, 20, 550, 550};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Read(diagram, rows[i]), expected[i]) << rows[i];

  // Measured again at each read.
  outer.SetRect({100, 200, 900, 500});
  // The nested list still ends at 550, so a remembered extent would give 550 here and not 900.
  EXPECT_EQ(Read(diagram, "RightX"), 900);
}

TEST_F(MetaDiagramTest, LastXAndLastYAreTheLastClickAndNoneOfTheMeasuresCanBeWritten) {
  auto& sheet = Make<CMetaDiagram>("DIAGRAM", "Sheet");
  CDiagram& diagram = NewDiagram(sheet);
  EXPECT_EQ(Read(diagram, "LastX"), 0);
  EXPECT_EQ(Read(diagram, "LastY"), 0);
  // A negative coordinate is kept as it is, not clamped to zero.
  diagram.SetLastClick(125, -40);
  EXPECT_EQ(Read(diagram, "LastX"), 125);
  EXPECT_EQ(Read(diagram, "LastY"), -40);

  for (const char* row : {"LeftX", "TopY", "RightX", "BottomY", "LastX", "LastY"}) {
    EXPECT_EQ(diagram.SetPropertyValue(row, Integer(1)), ERR_SET_CONSTANT_PROPERTY) << row;
    // At type level the write reports success, unlike on the diagram. The final check shows that
    // neither kind of write changed the click.
    EXPECT_EQ(model.SetTypeProperty(&sheet, row, Integer(1)), ERR_NONE) << row;
  }
  EXPECT_EQ(Read(diagram, "LastX"), 125);
}

TEST_F(MetaDiagramTest, TheRowsRefuseADocumentThatIsNoDiagram) {
  auto& sheet = Make<CMetaDiagram>("DIAGRAM", "Sheet");
  // Has a diagram type but is not a CDiagram, so the rows must look at the class of the instance
  // and not at its type.
  CDocumentInstance plain(&sheet, nullptr, nullptr, &owner);
  CScriptValue value;
  for (const char* row : {"Bg", "LeftX", "LastY"})
    EXPECT_EQ(plain.GetPropertyValue(row, value), ERR_ILLEGAL_TYPE) << row;
  // The document rows still answer.
  EXPECT_EQ(plain.GetPropertyValue("Caption", value), ERR_NONE);
}

}  // namespace
}  // namespace zarn::testing
