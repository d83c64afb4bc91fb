// The diagram layer's test meta-model loaded end to end: besides the catalogue of the model
// layer's copy it defines a diagram type and the drawable kinds, with their settings, and its
// diagrams take their type's background.
#include <gtest/gtest.h>

#include <memory>

#include "DefinitionsMetaModelFixture.h"
#include "diagram/MetaDiagram.h"
#include "diagram/MetaLink.h"
#include "diagram/MetaListBox.h"
#include "diagram/MetaNode.h"
#include "diagram/MetaPicture.h"
#include "diagram/MetaText.h"
#include "diagram/Shape.h"
#include "model/MenuDef.h"

namespace zarn::testing {
namespace {

using DefinitionsMetaModelTest = DefinitionsMetaModelFixture;

TEST_F(DefinitionsMetaModelTest, TheDefinitionRunsWithoutAStatusBox) {
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(loaded->GetVersion(), 2);
  EXPECT_EQ(loaded->GetCount(), 13 + 5 + 7);
  EXPECT_EQ(TypeOf("Part").GetValueSlotCount(), 2);
  // Compares addresses: the parent must be the very type object that the model finds by name.
  EXPECT_EQ(TypeOf("Assembly").GetParentType(), &TypeOf("Part"));
}

TEST_F(DefinitionsMetaModelTest, TheSheetIsGreyAndDrawsWithThePalette) {
  auto& sheet = TypeOf<CMetaDiagram>("Sheet");
  EXPECT_EQ(sheet.GetBg(), 0xC0C0C0u);
  EXPECT_EQ(sheet.GetRootToolBar(), loaded->FindToolBar("Palette"));
  // Made without a parent, so nothing else holds the diagram and the test has to delete it.
  std::unique_ptr<CInstance> made(sheet.CreateInstance(nullptr, nullptr));
  auto* diagram = CDiagram::From(made.get());
  ASSERT_NE(diagram, nullptr);
  // The diagram has not been given a colour by the test, so the grey can only come from its type.
  EXPECT_EQ(diagram->GetBackgroundColour(), 0xC0C0C0u);
}

TEST_F(DefinitionsMetaModelTest, TheDrawableTypesCarryTheirSettings) {
  // TypeOf casts to the class asked for, so each lookup also checks that the definition created
  // the right kind of type.
  auto& box = TypeOf<CMetaNode>("Box");
  ASSERT_NE(box.GetDefaultShape(), nullptr);
  EXPECT_EQ(box.GetDefaultShape()->GetName(), "BoxShape");
  EXPECT_EQ(box.GetDefaultShape()->GetParts().GetCount(), 1);
  EXPECT_EQ(box.GetDiagramMenu(), loaded->FindMenu("PartMenu"));
  EXPECT_EQ(box.GetWidth(), 400);
  EXPECT_EQ(box.GetHeight(), 250);
  EXPECT_EQ(box.GetMaxWidth(), 2000);
  EXPECT_EQ(box.GetMinHeight(), 50);

  auto& flow = TypeOf<CMetaLink>("Flow");
  EXPECT_EQ(flow.GetRuleCount(), 2u);
  EXPECT_TRUE(flow.MayStartAt(&box));
  // The rules have a direction: a Memo may be the destination of a Flow that starts at a Box, but
  // a Flow may not start at a Memo.
  EXPECT_TRUE(flow.MayLink(&box, &TypeOf("Memo")));
  EXPECT_FALSE(flow.MayStartAt(&TypeOf("Memo")));
  // GetStyles returns its three results through reference parameters. The destination end starts
  // at 0 and is expected to be 0x11, so a call that wrote nothing would be noticed.
  int line = 0, sourceEnd = 0, destinationEnd = 0;
  flow.GetStyles(line, sourceEnd, destinationEnd);
  EXPECT_EQ(line, 4);              // DASH
  EXPECT_EQ(sourceEnd, 0);         // NONE
  EXPECT_EQ(destinationEnd, 0x11);  // SOLID, filled

  auto& label = TypeOf<CMetaTextDrawable>("Label");
  EXPECT_EQ(label.GetTextDefaults().fontSize, 42);
  EXPECT_EQ(label.GetTextDefaults().blankText, "<unnamed>");
  EXPECT_TRUE(TypeOf<CMetaListBox>("Parts").IsSorted());
  EXPECT_EQ(TypeOf<CMetaPicture>("Photo").GetKind(), PICTURE);
  EXPECT_EQ(TypeOf<CMetaTextArea>("Memo").GetTextDefaults().text, "Remarks");
}

}  // namespace
}  // namespace zarn::testing
