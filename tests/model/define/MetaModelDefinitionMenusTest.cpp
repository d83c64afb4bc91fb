// Definition operations on menus and toolbars: their two name spaces, options with the
// inverted read-only flag, sub-menus that may not lead back, and separators.
#include <gtest/gtest.h>

#include "DefinitionFixture.h"
#include "model/MenuDef.h"

namespace zarn::testing {
namespace {

// Builds menus and toolbars through the definition, then reads them back through the model or the
// returned handle. Both kinds are CMenuDef, so an operation has to tell them apart by the list
// that holds them, and the tests pass handles of the wrong list to check this. Menu and Toolbar
// create an entry and hand out its pointer; Option fetches one of its options by position, in the
// order they were added.
class MetaModelDefinitionMenusTest : public DefinitionFixture {
 protected:
  // EXPECT is used because ASSERT needs a void function, so a failed creation is reported and the
  // test goes on with the returned pointer.
  CMenuDef* Menu(const char* name) {
    CMenuDef* menu = nullptr;
    EXPECT_EQ(definition.CreateMenu(name, menu), ERR_NONE) << name;
    return menu;
  }
  CMenuDef* Toolbar(const char* name) {
    CMenuDef* toolbar = nullptr;
    EXPECT_EQ(definition.CreateToolbar(name, toolbar), ERR_NONE) << name;
    return toolbar;
  }
  // Counts from 0 and does no bounds check: the menu must already hold more than "at" options.
  static const CMenuOption& Option(const CMenuDef& menu, int at) {
    return *static_cast<CMenuOption*>(menu.GetAt(menu.FindIndex(at)));
  }
};

TEST_F(MetaModelDefinitionMenusTest, MenusAndToolbarsAreSeparateNameSpaces) {
  CMenuDef* menu = Menu("Tools");
  CMenuDef* toolbar = Toolbar("Tools");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_NE(menu, toolbar);
  EXPECT_EQ(menu->GetName(), "Tools");
  EXPECT_EQ(model.FindMenu("Tools"), menu);
  EXPECT_EQ(model.FindToolBar("Tools"), toolbar);

  // Starts non-null, so the null below proves that a refused creation clears the output.
  CMenuDef* again = menu;
  EXPECT_EQ(definition.CreateMenu("Tools", again), ERR_ILLEGAL_MENU_NAME);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(definition.CreateToolbar("Tools", again), ERR_ILLEGAL_TOOLBAR_NAME);
  EXPECT_EQ(model.GetMenus().GetCount(), 1);
  EXPECT_EQ(model.GetToolbars().GetCount(), 1);
}

TEST_F(MetaModelDefinitionMenusTest, OptionsKeepTheirTextsAndTheInvertedReadOnlyFlag) {
  CMenuDef* menu = Menu("Context");
  CMenuDef* toolbar = Toolbar("Palette");
  // The flag after the handler is the inverted one: true here makes IsAllowedOnReadOnly() false
  // below, and false makes it true.
  ASSERT_EQ(definition.AddMenuOption(menu, "Open", "show_view(this);", true, "pre;", 3),
            ERR_NONE);
  // A null precondition reads back as an empty text.
  ASSERT_EQ(definition.AddMenuOption(menu, "Plain", "x;", false, nullptr, 0), ERR_NONE);
  ASSERT_EQ(definition.AddToolbarOption(toolbar, 7, "New Box", "create;", true, nullptr),
            ERR_NONE);

  const CMenuOption& open = Option(*menu, 0);
  EXPECT_EQ(open.GetText(), "Open");
  EXPECT_EQ(open.GetHandler(), "show_view(this);");
  EXPECT_EQ(open.GetPrecondition(), "pre;");
  EXPECT_EQ(open.GetImage(), 3);
  EXPECT_FALSE(open.IsAllowedOnReadOnly());
  EXPECT_EQ(open.GetSubMenu(), nullptr);
  const CMenuOption& plain = Option(*menu, 1);
  EXPECT_TRUE(plain.IsAllowedOnReadOnly());
  EXPECT_EQ(plain.GetPrecondition(), "");
  const CMenuOption& button = Option(*toolbar, 0);
  EXPECT_EQ(button.GetText(), "New Box");
  EXPECT_EQ(button.GetImage(), 7);
  EXPECT_FALSE(button.IsAllowedOnReadOnly());
}

TEST_F(MetaModelDefinitionMenusTest, HandlesMustBeDefinitionsOfTheRightList) {
  CMenuDef* menu = Menu("Context");
  CMenuDef* toolbar = Toolbar("Palette");
  CMenuDef* foreign = nullptr;
  // Has the same name as the menu of this model, so a lookup by name alone would accept the
  // foreign handle.
  ASSERT_EQ(CMetaModelDefinition(other).CreateMenu("Context", foreign), ERR_NONE);
  CMetaType* type = Type("Box", "OBJECT");
  EXPECT_EQ(definition.AddMenuOption(toolbar, "a", "", false, nullptr, 0), ERR_ILLEGAL_MENU_ID);
  EXPECT_EQ(definition.AddMenuOption(foreign, "a", "", false, nullptr, 0), ERR_ILLEGAL_MENU_ID);
  EXPECT_EQ(definition.AddMenuOption(type, "a", "", false, nullptr, 0), ERR_ILLEGAL_MENU_ID);
  EXPECT_EQ(definition.AddToolbarOption(menu, 0, "a", "", false, nullptr),
            ERR_ILLEGAL_TOOLBAR_ID);
  // The flag picks the list to search, menus for true and toolbars for false, and with it the
  // error code.
  EXPECT_EQ(definition.AddSeparator(toolbar, true), ERR_ILLEGAL_MENU_ID);
  EXPECT_EQ(definition.AddSeparator(menu, false), ERR_ILLEGAL_TOOLBAR_ID);
  EXPECT_EQ(definition.AddSeparator(nullptr, false), ERR_ILLEGAL_TOOLBAR_ID);
  EXPECT_TRUE(menu->IsEmpty());
  EXPECT_TRUE(toolbar->IsEmpty());
  EXPECT_TRUE(foreign->IsEmpty());

  ASSERT_EQ(definition.AddSeparator(menu, true), ERR_NONE);
  ASSERT_EQ(definition.AddSeparator(toolbar, false), ERR_NONE);
  EXPECT_TRUE(Option(*menu, 0).IsSeparator());
  EXPECT_TRUE(Option(*toolbar, 0).IsSeparator());
}

TEST_F(MetaModelDefinitionMenusTest, ASubMenuMayNotLeadBackToItsMenu) {
  CMenuDef* a = Menu("A");
  CMenuDef* b = Menu("B");
  CMenuDef* c = Menu("C");
  CMenuDef* toolbar = Toolbar("T");
  // Builds the chain A to B to C, which the "back" option below tries to close.
  ASSERT_EQ(definition.AddSubMenuOption(a, "to B", b, false, nullptr, 1), ERR_NONE);
  ASSERT_EQ(definition.AddSubMenuOption(b, "to C", c, false, nullptr, 2), ERR_NONE);
  const CMenuOption& toB = Option(*a, 0);
  EXPECT_EQ(toB.GetSubMenu(), b);
  EXPECT_EQ(toB.GetHandler(), "");
  EXPECT_EQ(toB.GetImage(), 1);

  EXPECT_EQ(definition.AddSubMenuOption(a, "self", a, false, nullptr, 0), ERR_ILLEGAL_MENU_ID);
  // C is reached from A through B: the cycle is refused however long.
  EXPECT_EQ(definition.AddSubMenuOption(c, "back", a, false, nullptr, 0), ERR_ILLEGAL_MENU_ID);
  // A toolbar can be neither the sub-menu here nor, in the next call, the owner of the option.
  EXPECT_EQ(definition.AddSubMenuOption(a, "bar", toolbar, false, nullptr, 0),
            ERR_ILLEGAL_MENU_ID);
  EXPECT_EQ(definition.AddSubMenuOption(toolbar, "bar", a, false, nullptr, 0),
            ERR_ILLEGAL_MENU_ID);
  // Sharing a sub-menu is no cycle.
  EXPECT_EQ(definition.AddSubMenuOption(a, "to C", c, false, nullptr, 0), ERR_NONE);
  EXPECT_TRUE(c->IsEmpty());
  // These are "to B" and "to C": the refused "self" and "bar" options left nothing behind.
  EXPECT_EQ(a->GetCount(), 2);
}

}  // namespace
}  // namespace zarn::testing
