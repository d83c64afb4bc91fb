// The test meta-model "Definitions" loaded end to end: its plain definition script runs
// through the TDL builtins into a new meta-model, which then holds the types, properties,
// computed relationships, menus and toolbar it defined; its start-up scripts run after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "model/nav/NavQuery.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// Built from the place of this source file: two levels up from tests/model/define/ and its file
// gives tests/model, then data/MetaModels. If __FILE__ is a relative path, the test has to run
// from the directory it is relative to.
std::string TestMetaModels() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "MetaModels").string();
}

// Loads the meta-model anew for each test, so changes made by one test do not reach the next.
class DefinitionsMetaModelTest : public ::testing::Test {
 protected:
  // The order matters: the definition script runs inside CreateMetaModel, so the builtins and the
  // folder have to be in place before it. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(RegisterGeneralBuiltins(interpreter));
    ASSERT_TRUE(RegisterTdlBuiltins(interpreter));
    registry.SetMetaModelsFolder(TestMetaModels());
    bool created = false;
    loaded = registry.CreateMetaModel("Definitions", created);
    // A failure may come without a status box, hence the check for empty before the first box is
    // used as the message.
    ASSERT_NE(loaded, nullptr) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    ASSERT_TRUE(created);
  }
  CMetaType& Type(const char* name) {
    CMetaType* type = loaded->FindType(name);
    EXPECT_NE(type, nullptr) << name;
    return *type;
  }
  // The index has to be below the list's count, and the list must hold navigation steps, because
  // the cast is unchecked. The tests assert the count first.
  static const CNavStepSpec& Step(const CNamedObList& list, int index) {
    return *static_cast<CNavStepSpec*>(list.GetAt(list.FindIndex(index)));
  }

  // The recorders are declared before the interpreter and the registry, so they exist before both
  // and are destroyed after them.
  testing::RecordingUserInterface ui;
  testing::RecordingStandardOutput out;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  // Set by SetUp; the fixture does not delete it.
  CMetaModel* loaded = nullptr;
};

TEST_F(DefinitionsMetaModelTest, TheDefinitionRunsWithoutAStatusBox) {
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(loaded->GetVersion(), 2);
  EXPECT_EQ(loaded->GetCount(), 13 + 5);
  EXPECT_EQ(interpreter.GetTraceLevel(), 0);
}

TEST_F(DefinitionsMetaModelTest, TypesAndTheirProperties) {
  CMetaType& part = Type("Part");
  CMetaType& assembly = Type("Assembly");
  EXPECT_EQ(Type("Catalogue").GetKind(), TEXTBOX);
  EXPECT_EQ(Type("uses").GetKind(), RELATIONSHIP);
  EXPECT_EQ(Type("Note").GetKind(), TEXT);
  EXPECT_EQ(assembly.GetParentType(), &part);
  EXPECT_EQ(part.GetOnCreate(), "print(\"part made\");");
  EXPECT_EQ(part.GetPrettyName(), "Catalogue part");
  // The derived type copied the properties its parent had, then added its own.
  EXPECT_EQ(part.GetValueSlotCount(), 2);
  EXPECT_EQ(assembly.GetValueSlotCount(), 3);
  const CPropertyDef* unit = assembly.FindProperty("Unit");
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsConstant());
  EXPECT_STREQ(unit->GetValue()->GetString(), "kg");
  const CPropertyDef* spare = assembly.FindProperty("Spare");
  ASSERT_NE(spare, nullptr);
  EXPECT_EQ(spare->GetValue()->GetOid(), &part);
  // Slots count from 0: the two copied from Part are 0 and 1, so the first one that Assembly adds
  // is 2, which makes its count 3.
  EXPECT_EQ(spare->GetSlot(), 2);
}

// "components" is a single step, while "related" has two, the second of which refers to
// "components".
TEST_F(DefinitionsMetaModelTest, ComputedRelationships) {
  CMetaType& assembly = Type("Assembly");
  const CNamedObList* components = assembly.FindComputedRel("components");
  const CNamedObList* related = assembly.FindComputedRel("related");
  ASSERT_NE(components, nullptr);
  ASSERT_NE(related, nullptr);
  ASSERT_EQ(components->GetCount(), 1);
  EXPECT_EQ(Step(*components, 0).GetKind(), NAV_TARGETS);
  EXPECT_EQ(Step(*components, 0).GetRelationshipType(), &Type("uses"));
  EXPECT_EQ(Step(*components, 0).GetFilter(), &Type("Part"));
  ASSERT_EQ(related->GetCount(), 2);
  EXPECT_EQ(related->GetValue(), 1);
  EXPECT_EQ(Step(*related, 0).GetKind(), NAV_TYPED_SOURCES);
  EXPECT_EQ(Step(*related, 1).GetKind(), NAV_PATH);
  // Compares pointers: the nested path is the very list found under "components", not a copy with
  // equal steps.
  EXPECT_EQ(Step(*related, 1).GetNestedSteps(), components);
}

TEST_F(DefinitionsMetaModelTest, MenusAndThePalette) {
  CMenuDef* menu = loaded->FindMenu("PartMenu");
  CMenuDef* more = loaded->FindMenu("More");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(more, nullptr);
  // Both types point to the same menu object, so a change to it would show in both.
  EXPECT_EQ(Type("Part").GetTreeMenu(), menu);
  EXPECT_EQ(Type("Project").GetTreeMenu(), menu);
  // Rename, then the sub-menu's Delete: the separator and the sub-menu option take no index.
  ASSERT_NE(menu->GetOption(0), nullptr);
  EXPECT_EQ(menu->GetOption(0)->GetText(), "Rename");
  const CMenuOption* remove = menu->GetOption(1);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->GetText(), "Delete");
  EXPECT_EQ(remove->GetPrecondition(), "may_delete(this);");
  EXPECT_FALSE(remove->IsAllowedOnReadOnly());
  // Two options take an index, 0 and 1, so asking for the next one gives null.
  EXPECT_EQ(menu->GetOption(2), nullptr);

  CMenuDef* palette = loaded->FindToolBar("Palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->GetCount(), 3);
  EXPECT_EQ(static_cast<CMetaDocument&>(Type("Catalogue")).GetRootToolBar(), palette);
  ASSERT_NE(palette->GetOption(1), nullptr);
  EXPECT_EQ(palette->GetOption(1)->GetHandler(), "create(this, \"Assembly\");");
  EXPECT_FALSE(palette->GetOption(1)->IsAllowedOnReadOnly());
  // Toolbars and menus are looked up separately: the name of a toolbar finds no menu.
  EXPECT_EQ(loaded->FindMenu("Palette"), nullptr);
}

// The start-up scripts need a call of their own after loading. The output is searched for
// substrings, so other printed text does not matter, and the order of the two lines is not
// checked.
TEST_F(DefinitionsMetaModelTest, TheStartUpScriptsRunInTheMetaModelsProgram) {
  loaded->RunStartupScripts(interpreter);
  EXPECT_NE(out.text.find("Definitions initialised"), std::string::npos);
  EXPECT_NE(out.text.find("Definitions loaded"), std::string::npos);
  // The message is evaluated only when the check fails, that is, when there is a first box to
  // read.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
}

}  // namespace
}  // namespace zarn
