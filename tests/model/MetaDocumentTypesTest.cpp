// Document meta types: the window flags and styles, root menus and tool palettes by name, the
// text-box defaults, and how new documents are made through their kind's factory slot.
#include "model/MetaDocumentTypes.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>

#include "KindTypeFakes.h"

namespace zarn {
namespace {

using testing::FakeDocument;
using testing::FakeOwner;
using testing::FakeTextBox;
using testing::Integer;
using testing::MakeFake;
using testing::ScopedFactory;
using testing::Text;
using testing::ToolBarMetaModel;

// Checks document meta types at two levels: what a type stores and hands on to derived types, and
// what a document reads through the same property names. Window flags and click scripts read from
// the type, whereas root menus and text-box texts belong to the instance. Menu names are looked up
// in the model when they are set, so the menus have to be added first. Creation runs through the
// factory slot of the kind, and a failure there ends in a null result.
class MetaDocumentTypesTest : public ::testing::Test {
 protected:
  // Returns texts as they are and integers in decimal, so flags are compared as "0" or "1".
  std::string Read(CInstance& instance, const char* name) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(name, value), ERR_NONE) << name;
    return value.IsString() ? value.GetString() : std::to_string(value.GetInteger());
  }

  ToolBarMetaModel model;
  FakeOwner owner;
};

TEST_F(MetaDocumentTypesTest, WindowStylesFollowTheFlags) {
  struct Case {
    int resize, caption, sysMenu, minMax, help;
    std::uint32_t style, extendedStyle;
  };
  // The rows show what each flag adds. Resize alone gives 0x40000 and the caption 0xC00000. The
  // system menu adds 0x80000 and brings the caption, giving 0xC80000. The min/max boxes add
  // 0x30000 to that, giving 0xCB0000. All of them together make 0xCF0000. The help button is the
  // only flag that touches the extended style.
  const Case cases[] = {
      {1, 1, 1, 1, 0, 0xCF0000, 0},  // the defaults
      {0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0x40000, 0},
      {0, 1, 0, 0, 0, 0xC00000, 0},
      {0, 0, 1, 0, 0, 0xC80000, 0},
      {0, 0, 0, 1, 0, 0xCB0000, 0},    // min/max boxes bring caption and system menu
      {0, 0, 0, 0, 1, 0xC80000, 0x400},  // so does the help button
      {1, 0, 0, 1, 1, 0xCF0000, 0x400},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case uses a new type and writes all five flags, so neither the defaults nor an earlier
    // case can affect the result.
    auto& type = model.Make<CMetaProject>("P" + std::to_string(index++), PROJECT);
    ASSERT_EQ(type.SetTypeProperty("Resize", Integer(c.resize)), ERR_NONE);
    ASSERT_EQ(type.SetTypeProperty("Caption", Integer(c.caption)), ERR_NONE);
    ASSERT_EQ(type.SetTypeProperty("SysMenu", Integer(c.sysMenu)), ERR_NONE);
    ASSERT_EQ(type.SetTypeProperty("MinMax", Integer(c.minMax)), ERR_NONE);
    ASSERT_EQ(type.SetTypeProperty("Help", Integer(c.help)), ERR_NONE);
    // Both start at 1, a value found in no expected result, so the call has to overwrite them.
    // Merely adding bits, or leaving one untouched, would fail.
    std::uint32_t style = 1, extended = 1;
    type.GetWindowStyle(style, extended);
    EXPECT_EQ(style, c.style) << type.GetTypeName();
    EXPECT_EQ(extended, c.extendedStyle) << type.GetTypeName();
  }
}

TEST_F(MetaDocumentTypesTest, AFlagWrittenAsAnyNonZeroNumberIsSet) {
  auto& type = model.Make<CMetaProject>("P", PROJECT);
  // A negative number counts as set too; only zero clears a flag.
  ASSERT_EQ(type.SetTypeProperty("Help", Integer(-7)), ERR_NONE);
  EXPECT_TRUE(type.HasHelp());
  ASSERT_EQ(type.SetTypeProperty("Resize", Integer(0)), ERR_NONE);
  EXPECT_FALSE(type.HasResize());
}

TEST_F(MetaDocumentTypesTest, ADerivedDocumentTypeCopiesItsParentsWindowSettings) {
  // Added before any property is written, because RootMenu and RootToolBar turn a name into a
  // pointer at the time of the write.
  CMenuDef* menu = model.AddMenu("Background");
  CMenuDef* palette = model.AddToolBar("Palette");
  auto& base = model.Make<CMetaProject>("Base", PROJECT);
  EXPECT_EQ(base.GetRootMenu(), nullptr);
  EXPECT_EQ(base.GetRootToolBar(), nullptr);
  EXPECT_EQ(base.GetOnClick(), "");
  ASSERT_EQ(base.SetTypeProperty("RootMenu", Text("Background")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("RootToolBar", Text("Palette")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("OnClick", Text("a := 1;")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("OnDblClick", Text("b := 2;")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Caption", Integer(0)), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Help", Integer(1)), ERR_NONE);

  // The parent must be fully set up by now, since its settings are copied as the derived type is
  // made. Caption and Help were moved off their defaults to show that the copy was taken, and
  // Resize was left at its default.
  auto& derived = model.Make<CMetaProject>("Derived", PROJECT, &base);
  EXPECT_EQ(derived.GetRootMenu(), menu);
  EXPECT_EQ(derived.GetRootToolBar(), palette);
  EXPECT_EQ(derived.GetOnClick(), "a := 1;");
  EXPECT_EQ(derived.GetOnDblClick(), "b := 2;");
  EXPECT_FALSE(derived.HasCaption());
  EXPECT_TRUE(derived.HasHelp());
  EXPECT_TRUE(derived.HasResize());

  // Copies are taken once.
  ASSERT_EQ(base.SetTypeProperty("OnClick", Text("later;")), ERR_NONE);
  EXPECT_EQ(derived.GetOnClick(), "a := 1;");
}

TEST_F(MetaDocumentTypesTest, RootMenusAreNamedAmongMenusAndToolBarsAmongToolBars) {
  CMenuDef* menu = model.AddMenu("Shared");
  CMenuDef* toolBar = model.AddToolBar("Tools");
  auto& type = model.Make<CMetaProject>("P", PROJECT);

  // An unknown name and the name of a tool bar give the same error, and neither write changes the
  // root menu.
  EXPECT_EQ(type.SetTypeProperty("RootMenu", Text("Nope")), ERR_UNKNOWN_MENU_NAME);
  EXPECT_EQ(type.SetTypeProperty("RootMenu", Text("Tools")), ERR_UNKNOWN_MENU_NAME);
  EXPECT_EQ(type.GetRootMenu(), nullptr);
  EXPECT_EQ(type.SetTypeProperty("RootMenu", Text("Shared")), ERR_NONE);
  EXPECT_EQ(type.GetRootMenu(), menu);

  // The reverse case: Shared exists, but only as a menu, so it is no valid tool bar name.
  EXPECT_EQ(type.SetTypeProperty("RootToolBar", Text("Shared")), ERR_UNKNOWN_MENU_NAME);
  EXPECT_EQ(type.GetRootToolBar(), nullptr);
  EXPECT_EQ(type.SetTypeProperty("RootToolBar", Text("Tools")), ERR_NONE);
  EXPECT_EQ(type.GetRootToolBar(), toolBar);
  // A failed lookup leaves what was set.
  EXPECT_EQ(type.SetTypeProperty("RootToolBar", Text("")), ERR_UNKNOWN_MENU_NAME);
  EXPECT_EQ(type.GetRootToolBar(), toolBar);
}

TEST_F(MetaDocumentTypesTest, AMetaModelWithoutToolBarsKnowsNoToolBarName) {
  // This model does have a menu called Tools, so the error shows that the lookup does not fall
  // back on menus when there are no tool bars.
  testing::TinyMetaModel plain;
  plain.AddMenu("Tools");
  // Built by hand because this model is not the one the fixture's Make belongs to. The type needs
  // the property table of its kind from this model's own registry.
  auto& type = static_cast<CMetaProject&>(plain.Adopt(std::make_unique<CMetaProject>(
      "P", nullptr, &plain, plain.registry.GetTableOfKind(PROJECT))));
  EXPECT_EQ(type.SetTypeProperty("RootToolBar", Text("Tools")), ERR_UNKNOWN_MENU_NAME);
}

TEST_F(MetaDocumentTypesTest, OnADocumentTheMenusAreItsOwnAndTheFlagsTheTypes) {
  CMenuDef* typeMenu = model.AddMenu("TypeMenu");
  CMenuDef* ownMenu = model.AddMenu("OwnMenu");
  CMenuDef* ownPalette = model.AddToolBar("OwnPalette");
  auto& type = model.Make<CMetaProject>("P", PROJECT);
  // Set by pointer, which skips the lookup by name.
  type.SetRootMenu(typeMenu);
  ASSERT_EQ(type.SetTypeProperty("OnDblClick", Text("x := 1;")), ERR_NONE);
  ASSERT_EQ(type.SetTypeProperty("MinMax", Integer(0)), ERR_NONE);

  FakeDocument document(&type, nullptr, nullptr, &owner);
  // The type has a root menu, yet the document reads an empty name. A document without a menu of
  // its own does not show the one of its type.
  EXPECT_EQ(Read(document, "RootMenu"), "");
  EXPECT_EQ(Read(document, "RootToolBar"), "");
  document.rootMenu = ownMenu;
  document.rootToolBar = ownPalette;
  EXPECT_EQ(Read(document, "RootMenu"), "OwnMenu");
  EXPECT_EQ(Read(document, "RootToolBar"), "OwnPalette");
  // From here on the rows have no field on the document, so the values are those of the type.
  // MinMax was cleared above, and Resize still has its default of 1.
  EXPECT_EQ(Read(document, "OnDblClick"), "x := 1;");
  EXPECT_EQ(Read(document, "MinMax"), "0");
  EXPECT_EQ(Read(document, "Resize"), "1");
  // Table 0 still answers through the document type.
  EXPECT_EQ(Read(document, "Name"), "P");

  // Instances cannot set any of them.
  const std::pair<const char*, CScriptValue> writes[] = {
      {"Resize", Integer(0)}, {"RootMenu", Text("TypeMenu")}, {"OnClick", Text("y;")}};
  for (const auto& [name, value] : writes)
    EXPECT_EQ(document.SetPropertyValue(name, value), ERR_SET_CONSTANT_PROPERTY) << name;
  // The refused write must not have replaced the document's own menu either.
  EXPECT_EQ(document.rootMenu, ownMenu);
}

TEST_F(MetaDocumentTypesTest, TextBoxTypesStartWithArialAndEmptyTexts) {
  auto& type = model.Make<CMetaTextBox>("Note", TEXTBOX);
  EXPECT_EQ(type.GetKind(), TEXTBOX);
  EXPECT_EQ(type.GetFont(), "Arial");
  EXPECT_EQ(type.GetUrl(), "");
  EXPECT_EQ(type.GetBody(), "");
  EXPECT_EQ(type.GetTitle(), "");
  EXPECT_EQ(type.GetScript(), "");
}

TEST_F(MetaDocumentTypesTest, ADerivedTextBoxTypeInheritsOnlyTheFont) {
  // All five texts and one window flag are changed on the parent, so whatever the derived type
  // does not take over shows up as an empty text.
  auto& base = model.Make<CMetaTextBox>("Note", TEXTBOX);
  ASSERT_EQ(base.SetTypeProperty("Font", Text("Courier New")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Url", Text("/page.htm")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Body", Text("<p>x</p>")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Title", Text("T")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Script", Text("s;")), ERR_NONE);
  ASSERT_EQ(base.SetTypeProperty("Caption", Integer(0)), ERR_NONE);
  EXPECT_EQ(base.GetUrl(), "/page.htm");

  auto& derived = model.Make<CMetaTextBox>("Memo", TEXTBOX, &base);
  EXPECT_EQ(derived.GetFont(), "Courier New");
  EXPECT_EQ(derived.GetUrl(), "");
  EXPECT_EQ(derived.GetBody(), "");
  EXPECT_EQ(derived.GetTitle(), "");
  EXPECT_EQ(derived.GetScript(), "");
  EXPECT_FALSE(derived.HasCaption());  // the document part is inherited whole
}

TEST_F(MetaDocumentTypesTest, TextBoxTextsAreTheInstancesOwnOnceItExists) {
  auto& type = model.Make<CMetaTextBox>("Note", TEXTBOX);
  FakeTextBox box(&type, nullptr, nullptr, &owner);
  // The pointer to a member links each row name to the field behind it, so one loop can check
  // reading and writing for all five.
  struct Case {
    const char* name;
    std::string FakeTextBox::*field;
  };
  const Case cases[] = {
      {"Font", &FakeTextBox::font},   {"Url", &FakeTextBox::url},
      {"Body", &FakeTextBox::body},   {"Title", &FakeTextBox::title},
      {"Script", &FakeTextBox::script},
  };
  for (const Case& c : cases) {
    // The old text contains the row's name, so a row that read a neighbouring field would return
    // the wrong one.
    box.*c.field = std::string("old ") + c.name;
    EXPECT_EQ(Read(box, c.name), box.*c.field);
    ASSERT_EQ(box.SetPropertyValue(c.name, Text("new")), ERR_NONE) << c.name;
    EXPECT_EQ(box.*c.field, "new") << c.name;
    // A type-level write changes the default of later boxes only.
    ASSERT_EQ(type.SetTypeProperty(c.name, Text("default")), ERR_NONE);
    EXPECT_EQ(box.*c.field, "new") << c.name;
  }
  EXPECT_EQ(type.GetFont(), "default");
  EXPECT_EQ(type.GetScript(), "default");
  // A text row refuses a number with an error about the type of the value, which is separate from
  // the error for an unsuitable instance.
  EXPECT_EQ(box.SetPropertyValue("Font", Integer(3)), ERR_INVALID_PROPERTY_TYPE);
}

TEST_F(MetaDocumentTypesTest, ATextBoxAccessorRefusesAnInstanceWithoutTextBoxFields) {
  auto& type = model.Make<CMetaTextBox>("Note", TEXTBOX);
  // The type is a text-box type, so the Title row is found, but the instance lacks the fields.
  // Reading and writing must both notice this.
  FakeDocument notABox(&type, nullptr, nullptr, &owner);
  CScriptValue value;
  EXPECT_EQ(notABox.GetPropertyValue("Title", value), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(notABox.SetPropertyValue("Title", Text("x")), ERR_ILLEGAL_TYPE);
  auto& plain = model.AddType("Thing", OBJECT);
  FakeDocument other(&plain, nullptr, nullptr, &owner);
  // A document row read through a type that is no document type is not found there at all.
  EXPECT_EQ(other.GetPropertyValue("RootMenu", value), ERR_INVALID_PROPERTY_NAME);
}

TEST_F(MetaDocumentTypesTest, NewDocumentsComeFromTheirKindsFactoryWithHomeAndItsOwner) {
  // Each kind gets a different fake class, so the casts below show which slot was used.
  ScopedFactory project(PROJECT, MakeFake<FakeDocument>);
  ScopedFactory textBox(TEXTBOX, MakeFake<FakeTextBox>);
  auto& projectType = model.Make<CMetaProject>("P", PROJECT);
  auto& boxType = model.Make<CMetaTextBox>("Note", TEXTBOX);
  FakeDocument home(&projectType, nullptr, nullptr, &owner);

  // The first argument is the parent, null here, and the second is the home instance. The new
  // document must keep that home and take its owner from it.
  std::unique_ptr<CInstance> made(projectType.CreateInstance(nullptr, &home));
  auto* document = dynamic_cast<FakeDocument*>(made.get());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetMetaType(), &projectType);
  EXPECT_EQ(document->home, &home);
  EXPECT_EQ(document->GetOwner(), &owner);
  EXPECT_EQ(document->GetParent(), nullptr);

  std::unique_ptr<CInstance> box(boxType.CreateInstance(nullptr, nullptr));
  ASSERT_NE(dynamic_cast<FakeTextBox*>(box.get()), nullptr);
  EXPECT_EQ(box->GetOwner(), nullptr);  // no home, no owner
}

TEST_F(MetaDocumentTypesTest, WithoutAFactoryOrWhenItFailsNoDocumentIsMade) {
  auto& type = model.Make<CMetaProject>("P", PROJECT);
  {
    // The inner blocks limit each factory to its own case.
    ScopedFactory empty(PROJECT, nullptr);
    EXPECT_EQ(type.CreateInstance(nullptr, nullptr), nullptr);
  }
  {
    // The return type has to be spelled out: with no return statement the lambda would be deduced
    // to return void and not fit the slot.
    ScopedFactory exhausted(PROJECT, [](CMetaType&, CInstance*, CInstance*,
                                        IInstanceOwner*) -> CInstance* {
      throw std::bad_alloc();
    });
    EXPECT_EQ(type.CreateInstance(nullptr, nullptr), nullptr);
  }
  {
    // An error raised on purpose is treated like exhausted memory. The exception stays inside
    // CreateInstance, and the caller sees only null, without the error code.
    ScopedFactory refused(PROJECT, [](CMetaType&, CInstance*, CInstance*,
                                      IInstanceOwner*) -> CInstance* {
      throw CzARNPLError(ERR_CREATION);
    });
    EXPECT_EQ(type.CreateInstance(nullptr, nullptr), nullptr);
  }
}

}  // namespace
}  // namespace zarn
