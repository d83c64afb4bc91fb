// A form that its own OnCreate closes, shown by a script in the running program offscreen: the
// close writes back only what the controls hold of the object, never an item's initial text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Three entries, each over a property of its own: one exchanging both ways, one writing into
// the object only, one whose copy to the form never fires.
constexpr const char* kDefinition =
    "VAR\n"
    "  OID t, f, e;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  t := create_type(\"Card\", \"OBJECT\");\n"
    "  r := create_property(t, \"title\", \"string\");\n"
    "  r := create_property(t, \"note\", \"string\");\n"
    "  r := create_property(t, \"label\", \"string\");\n"
    "  f := create_form(\"SelfClose\");\n"
    "  r := set_form_geometry(f, 100, 100, 300, 140);\n"
    "  r := form_property(f, \"OnCreate\", \"delete_form(root);\");\n"
    "  e := create_form_item(f, \"e\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 10, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"title\", 'b');\n"
    "  e := create_form_item(f, \"w\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 40, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"note\", 'r');\n"
    "  e := create_form_item(f, \"n\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 70, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"label\", 'b');\n"
    "  r := item_property(e, \"ToDX\", \"NONE\");\n"
    "END;\n";

class SelfClosingFormTest : public ::testing::Test {
 protected:
  SelfClosingFormTest() {
    folder.WriteProgram("Test", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Test", false));
    Settle();
    document = program->Application().GetCurrentDocument();
    root = document != nullptr ? document->GetProjectRoot() : nullptr;
  }
  std::string Text(CInstance* instance, const char* property) {
    CScriptValue value;
    EXPECT_EQ(document->AccessProperty(instance, property, value, false), ERR_NONE) << property;
    return value.IsString() ? value.GetString() : "(not a string)";
  }
  // Runs text in the meta-model's program with the card as `this`; the run's result.
  int Run(const std::string& text, CInstance* card) {
    CScriptInterpreter& interpreter = program->Application().GetInterpreter();
    CScriptProgram* script = card->GetMetaModelProgram();
    EXPECT_EQ(interpreter.SetContextVariables(*script, root, card, root), ERR_NONE);
    return interpreter.RunScript(text.c_str(), "self-close.tml", *script, true);
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* root = nullptr;
};

TEST_F(SelfClosingFormTest, AFormClosedByItsOnCreateWritesNoInitialTextOverTheObject) {
  ASSERT_NE(root, nullptr);
  CInstance* card = nullptr;
  ASSERT_EQ(document->CreateInstance("Card", root, card, true, false), ERR_NONE);
  ASSERT_EQ(Run("VAR\n  OID v;\nBEGIN\n  this.title := \"T\";\n  this.note := \"N\";\n"
                "  this.label := \"L\";\n  v := show_form(this, \"SelfClose\", 1);\nEND;\n",
                card),
            0);
  EXPECT_EQ(Text(card, "title"), "T") << "never shown, so never written back";
  EXPECT_EQ(Text(card, "note"), "w") << "written from the form only, as ever";
  EXPECT_EQ(Text(card, "label"), "n") << "never copied to the form: written from it only";
  document->DropClosedForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(document->GetScriptFormViews().empty());
}

}  // namespace
}  // namespace zarn
