// The GRID item: its defaults, its sizes set through the definitions as a script's
// item_property sets them, and the grid it opens with, whose header counts come from the
// item's HeaderRows and HeaderCols the other way round.
#include "forms/FormGrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "FormFakes.h"
#include "forms/FormContainer.h"
#include "forms/FormDefinitions.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinition.h"
#include "platform/SystemColours.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

using testing::FakeFormView;
using testing::FakeGrid;
using testing::Integer;

// The fixture builds one form, "Sheet", holding one GRID item, "Cells", through the same
// definition calls for every test. Tests push sizes in with ItemProperty, then either read them
// back from the item or let the form create its windows on a fake view and look at the grid that
// was asked for. The form definitions are a process-wide setting, so they are swapped in for the
// life of the fixture and put back in its destructor.
class FormGridTest : public ::testing::Test {
 protected:
  // previous_ is the last member, so the definition and all it depends on are already built when
  // the form definitions are installed. CreateForm runs in the body, after the installation.
  FormGridTest() : previous_(SetFormDefinitions(&FormItemDefinitions())) {
    CObject* object = nullptr;
    EXPECT_EQ(definition.CreateForm("Sheet", nullptr, object), ERR_NONE);
    // The cast gives null when the created object is of another class. An EXPECT in a constructor
    // does not stop the test, which is why each test begins by asserting that grid is set.
    form = dynamic_cast<CFormWindow*>(object);
    EXPECT_EQ(definition.CreateFormItem(form, "Cells", "GRID", nullptr, object), ERR_NONE);
    grid = dynamic_cast<CFormGrid*>(object);
  }
  ~FormGridTest() override { SetFormDefinitions(previous_); }

  CScriptInterpreter interpreter;
  // Each member is handed the ones above it, so this declaration order is also the order of
  // construction and, reversed, of destruction.
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModelDefinition definition{model};
  CFormWindow* form = nullptr;
  CFormGrid* grid = nullptr;

 private:
  IFormDefinitions* previous_;
};

TEST_F(FormGridTest, AGridStartsWithItsDefaultsAndTheWindowColour) {
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetKind(), FORM_ITEM_GRID);
  EXPECT_EQ(grid->GetRows(), 10);
  EXPECT_EQ(grid->GetCols(), 2);
  EXPECT_EQ(grid->GetCellHeight(), 50);
  EXPECT_EQ(grid->GetCellWidth(), 150);
  EXPECT_EQ(grid->GetHeaderRows(), 1);
  EXPECT_EQ(grid->GetHeaderCols(), 1);
  EXPECT_EQ(grid->GetChars(), 256);
  // The grid differs here from a plain item, whose default background is COLOR_BTNFACE.
  EXPECT_EQ(grid->GetBg(), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(grid->GetFg(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(FormGridTest, SizesAreSetOnTheDefinitionWithinTheirLimits) {
  ASSERT_NE(grid, nullptr);
  using Getter = std::int32_t (CFormGrid::*)() const;
  // The rows run in order on one grid, so each starts from what the earlier ones left. HeaderRows
  // takes 256, then refuses 300 and still reads 256; HeaderCols refuses 257 while it still has its
  // default of 1.
  const struct {
    const char* name;
    int value;
    error_t result;
    // A pointer to the getter lets one loop check different sizes.
    Getter field;
    int after;
  } kCases[] = {
      {"Rows", 40, ERR_NONE, &CFormGrid::GetRows, 40},
      {"Rows", -5, ERR_NONE, &CFormGrid::GetRows, -5},  // the grid counts it as none
      {"Cols", 2000000000, ERR_NONE, &CFormGrid::GetCols, 2000000000},
      {"CellHeight", 0, ERR_NONE, &CFormGrid::GetCellHeight, 0},
      {"CellWidth", 300, ERR_NONE, &CFormGrid::GetCellWidth, 300},
      {"HeaderRows", 256, ERR_NONE, &CFormGrid::GetHeaderRows, 256},
      {"HeaderRows", 300, ERR_INVALID_PROPERTY_VALUE, &CFormGrid::GetHeaderRows, 256},
      {"HeaderCols", 257, ERR_INVALID_PROPERTY_VALUE, &CFormGrid::GetHeaderCols, 1},
      {"HeaderCols", 3, ERR_NONE, &CFormGrid::GetHeaderCols, 3},
      {"Chars", 1024, ERR_NONE, &CFormGrid::GetChars, 1024},
      {"Chars", 1025, ERR_INVALID_PROPERTY_VALUE, &CFormGrid::GetChars, 1024},
  };
  for (const auto& c : kCases) {
    CScriptValue value = Integer(c.value);
    EXPECT_EQ(definition.ItemProperty(grid, c.name, value, nullptr), c.result)
        << c.name << " " << c.value;
    EXPECT_EQ((grid->*c.field)(), c.after) << c.name << " " << c.value;
  }
  CScriptValue text;
  text.SetString("7");
  // The string is not converted: Rows keeps -5, the last number that was accepted, and not 7.
  EXPECT_EQ(definition.ItemProperty(grid, "Rows", text, nullptr), ERR_INVALID_PROPERTY_VALUE)
      << "only a number";
  EXPECT_EQ(grid->GetRows(), -5);
  // Every other name is the common one's.
  EXPECT_EQ(definition.ItemProperty(grid, "Text", text, nullptr), ERR_NONE);
  EXPECT_EQ(grid->GetText(), "7");
}

TEST_F(FormGridTest, TheGridIsMadeAtTheBoxWithTheHeaderCountsSwappedAndReportsForItsNode) {
  ASSERT_NE(grid, nullptr);
  // All the values differ, so a size that lands in the wrong field shows up. HeaderRows and
  // HeaderCols in particular must be unequal, or the swap could not be seen.
  const struct {
    const char* name;
    int value;
  } kSettings[] = {{"Rows", 7}, {"Cols", 3}, {"CellHeight", 40}, {"CellWidth", 120},
                   {"HeaderRows", 2}, {"HeaderCols", 0}, {"Chars", 12}, {"Border", 1}};
  for (const auto& setting : kSettings) {
    CScriptValue value = Integer(setting.value);
    ASSERT_EQ(definition.ItemProperty(grid, setting.name, value, nullptr), ERR_NONE);
  }
  grid->SetGeometry(10, 20, 200, 100);
  FakeFormView view;
  {
    int counter = kFirstFormControlId;
    CFormContainerNode* built = nullptr;
    ASSERT_TRUE(form->CreateWindows(view, counter, {0, 0}, built));
    // Owning the tree inside this block makes the nodes die at its closing brace, while the view
    // and its grids live on for the check below.
    std::unique_ptr<CFormContainerNode> root(built);
    ASSERT_EQ(view.grids.size(), 1u);
    FakeGrid& made = *view.grids.front();
    // The geometry is a position and a size, so the right edge is 10 + 200 = 210 and the bottom 20
    // + 100 = 120.
    EXPECT_EQ(made.rect, (CRect{10, 20, 210, 120}));
    // The grid gets the number after the counter's starting value, moved up by kGridIdBase.
    EXPECT_EQ(made.id, kFirstFormControlId + 1 + kGridIdBase);
    EXPECT_EQ(made.shape.rows, 7);
    EXPECT_EQ(made.shape.cols, 3);
    EXPECT_EQ(made.shape.cellHeight, 40);
    EXPECT_EQ(made.shape.cellWidth, 120);
    EXPECT_EQ(made.shape.headerCols, 2) << "HeaderRows counts the header columns";
    EXPECT_EQ(made.shape.headerRows, 0) << "HeaderCols counts the header rows";
    EXPECT_EQ(made.shape.maxChars, 12);
    EXPECT_TRUE(made.frameShown);
    EXPECT_NE(made.style & WS_BORDER, 0u) << "the common styles";
    CFormNode* node = root->FindByName("Cells");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetControl(), &made);
    // The link goes both ways: the node knows its control and the grid knows the node it reports
    // for.
    EXPECT_EQ(made.node, node);
    // Only the definition takes the sizes.
    CScriptValue rows = Integer(3);
    EXPECT_FALSE(grid->Property("Rows", rows, nullptr, node, true));
  }
  // The grid outlives its node here, so its pointer back must be cleared or it would report
  // through a destroyed node.
  EXPECT_EQ(view.grids.front()->node, nullptr) << "the node is gone";

  // With failAfter at 0 the fake view makes no grid. CreateWindows still returns true and the item
  // still has its node, so code that uses the node must allow for a null control.
  view.failAfter = 0;
  int counter = kFirstFormControlId;
  CFormContainerNode* built = nullptr;
  EXPECT_TRUE(form->CreateWindows(view, counter, {0, 0}, built));
  std::unique_ptr<CFormContainerNode> root(built);
  EXPECT_EQ(root->FindByName("Cells")->GetControl(), nullptr) << "no grid: no control";
}

}  // namespace
}  // namespace zarn
