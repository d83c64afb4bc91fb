// Menu and toolbar definitions without scripts: the running index, tool bars, popups, the
// command-id bounds, sub-menu cycles and the definition lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuFakes.h"
#include "model/MenuDef.h"

namespace zarn::testing {
namespace {

// A menu [A, S = [X, Y], B] with S a menu of its own.
struct NestedMenus {
  // The option S holds only a pointer to sub. As sub is declared first, it is destroyed after
  // menu, so the pointer stays good for as long as the option exists. The images 10 to 13 follow
  // the running order A, X, Y, B.
  NestedMenus() {
    Fill(sub, {Plain("X", 11), Plain("Y", 12)});
    Fill(menu, {Plain("A", 10), SubMenu("S", &sub), Plain("B", 13)});
  }
  CMenuDef sub{"S"};
  CMenuDef menu{"M"};
};

// Asks for each index afresh, and an index without an option gives "(none)". Passing a count one
// too high therefore also checks where the numbering ends.
std::vector<std::string> TextsByIndex(const CMenuDef& menu, int count) {
  std::vector<std::string> texts;
  for (int index = 0; index < count; ++index) {
    const CMenuOption* option = menu.GetOption(index);
    texts.push_back(option != nullptr ? option->GetText() : "(none)");
  }
  return texts;
}

TEST(MenuDef, KeepsItsNameOrNoneAndOwnsItsOptions) {
  EXPECT_EQ(CMenuDef().GetName(), "");
  EXPECT_EQ(CMenuDef(nullptr).GetName(), "");
  CMenuDef menu("Tools");
  EXPECT_EQ(menu.GetName(), "Tools");
  Fill(menu, {Plain("A"), Separator()});
  // The count includes the separator, whereas the running index skips it.
  EXPECT_EQ(menu.GetCount(), 2);
  // The options are deleted with the definition; the sanitizer build sees a leak otherwise.
}

TEST(MenuOption, SeparatorHasEmptyTextsAndPlainOptionKeepsItsFields) {
  CMenuOption separator(CMenuOption::kSeparator);
  EXPECT_TRUE(separator.IsSeparator());
  EXPECT_EQ(separator.GetText(), "");
  EXPECT_EQ(separator.GetHandler(), "");
  EXPECT_EQ(separator.GetPrecondition(), "");

  CMenuDef target("T");
  // Each argument has a value of its own, so two fields swapped in the constructor would show.
  CMenuOption option("Open", "h();", false, "p();", 7, &target);
  EXPECT_FALSE(option.IsSeparator());
  EXPECT_EQ(option.GetText(), "Open");
  EXPECT_EQ(option.GetHandler(), "h();");
  EXPECT_EQ(option.GetPrecondition(), "p();");
  EXPECT_EQ(option.GetImage(), 7);
  EXPECT_FALSE(option.IsAllowedOnReadOnly());
  EXPECT_EQ(option.GetSubMenu(), &target);
}

TEST(MenuDef, SubMenusAreNumberedWhereTheyStandAndSeparatorsTakeNoNumber) {
  NestedMenus m;
  // Fill appends, so the menu is now A, S, B, separator, C. Walking into S gives A=0, X=1, Y=2,
  // B=3, C=4; neither S itself nor the separator takes a number.
  Fill(m.menu, {Separator(), Plain("C")});
  EXPECT_EQ(TextsByIndex(m.menu, 6),
            (std::vector<std::string>{"A", "X", "Y", "B", "C", "(none)"}));
  // A sub-menu counts on its own from 0.
  EXPECT_EQ(TextsByIndex(m.sub, 3), (std::vector<std::string>{"X", "Y", "(none)"}));
  // A negative index finds nothing rather than falling back to the first option.
  EXPECT_EQ(m.menu.GetOption(-1), nullptr);
}

TEST(MenuDef, TheIndexCountsDownOverTheOptionsWalked) {
  NestedMenus m;
  int index = 9;
  EXPECT_FALSE(m.menu.RunOption(nullptr, index));
  // 9 less A, X, Y and B leaves 5; the option S that opens the sub-menu is not counted.
  EXPECT_EQ(index, 5);  // four plain options passed
  // The index is passed by reference and changed by the walk, so it has to be set again before
  // each call.
  index = 9;
  int state = -1;
  EXPECT_FALSE(m.menu.GetOptionState(nullptr, index, state));
  // Even on a miss the state is written, replacing the -1.
  EXPECT_EQ(state, kOptionEnabled);
  index = 2;
  EXPECT_TRUE(m.menu.GetOptionState(nullptr, index, state));
  // Index 2 is counted down past A and X and reaches 0 at Y, inside the sub-menu.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(state, kOptionEnabled);
}

TEST(MenuDef, ToolBarGetsSeparatorsOfWidth8AndIdsOnlyForCommands) {
  CMenuDef toolbar("Palette");
  Fill(toolbar, {Plain("A", 4), Separator(), Plain("B", 9)});
  RecordingToolBar bar;
  unsigned nextId = kFirstPaletteCommand;
  // The separator takes a button but no id, so B follows A directly: ids 40960 and 40961, with
  // 40962 left as the next free one.
  toolbar.FillToolBar(bar, nextId);
  ASSERT_EQ(bar.buttons.size(), 3u);
  EXPECT_EQ(bar.countCalls, 1);
  EXPECT_FALSE(bar.buttons[0].separator);
  EXPECT_EQ(bar.buttons[0].id, 40960u);
  EXPECT_EQ(bar.buttons[0].imageOrWidth, 4);
  EXPECT_TRUE(bar.buttons[1].separator);
  EXPECT_EQ(bar.buttons[1].imageOrWidth, 8);
  EXPECT_EQ(bar.buttons[2].id, 40961u);
  EXPECT_EQ(bar.buttons[2].imageOrWidth, 9);
  EXPECT_EQ(nextId, 40962u);
  // The button's command minus the first id is the option's running index.
  EXPECT_EQ(toolbar.GetOption(static_cast<int>(bar.buttons[2].id - kFirstPaletteCommand))
                ->GetText(),
            "B");
}

TEST(MenuDef, EmptyDefinitionLeavesToolBarAndPopupUntouched) {
  CMenuDef empty;
  RecordingToolBar bar;
  // Two buttons are put there beforehand because the fake's SetButtonCount replaces the list; a
  // call with 0 would empty it and be noticed.
  bar.buttons.resize(2);
  unsigned nextId = kFirstPaletteCommand;
  empty.FillToolBar(bar, nextId);
  EXPECT_EQ(bar.countCalls, 0);
  EXPECT_EQ(bar.buttons.size(), 2u);
  RecordingPopup popup;
  empty.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  EXPECT_TRUE(popup.items.empty());
  EXPECT_EQ(nextId, kFirstPaletteCommand);
}

TEST(MenuDef, ToolBarStopsAtTheLastPaletteCommand) {
  CMenuDef toolbar;
  Fill(toolbar, {Plain("A"), Separator(), Plain("B"), Separator(), Plain("C")});
  RecordingToolBar bar;
  // Starting one below the last id leaves exactly two, 43006 and 43007.
  unsigned nextId = kLastPaletteCommand - 1;
  toolbar.FillToolBar(bar, nextId);
  // A and B take the last two ids; the separator after B and C have none left.
  ASSERT_EQ(bar.buttons.size(), 3u);
  EXPECT_EQ(bar.buttons[0].id, 43006u);
  EXPECT_TRUE(bar.buttons[1].separator);
  EXPECT_EQ(bar.buttons[2].id, 43007u);
  // A button that was counted but never written would still have set false. The count must
  // therefore already leave out what gets no id, instead of reserving all five places.
  for (const auto& button : bar.buttons) EXPECT_TRUE(button.set);
}

TEST(MenuDef, PopupNumbersSubMenusInPlaceAndGivesThePopupItemNoId) {
  NestedMenus m;
  RecordingPopup popup;
  // 0x8800 is 34816. Four commands take 34816 to 34819, so the next id is 34820, which is 0x8804.
  unsigned nextId = 0x8800;
  m.menu.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  EXPECT_EQ(popup.Commands(), (std::vector<std::string>{"A=34816", "X=34817", "Y=34818",
                                                        "B=34819"}));
  EXPECT_EQ(nextId, 0x8804u);
  ASSERT_EQ(popup.items.size(), 3u);
  const RecordingPopup::Item& s = popup.items[1];
  EXPECT_EQ(s.kind, RecordingPopup::Item::kPopup);
  EXPECT_EQ(s.text, "S");
  EXPECT_EQ(s.id, 0u);
  EXPECT_EQ(popup.items[0].image, 10);
  // Item 1 of the nested popup is Y, whose image is 12.
  EXPECT_EQ(s.popup->items[1].image, 12);
}

TEST(MenuDef, PopupWithoutInstanceIsAllEnabledAndUnchecked) {
  NestedMenus m;
  // Pre-conditions that would gray and check; without an instance none of them runs.
  Fill(m.sub, {Plain("Z", 0, "", "error_code := 3;", false)});
  RecordingPopup popup;
  unsigned nextId = 100;
  m.menu.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  // This covers the item for S too, not just the commands beside it.
  for (const auto& item : popup.items) EXPECT_EQ(item.flags, MF_STRING) << item.text;
  // Z was appended behind X and Y, so its pre-condition would have shown up here as a check mark.
  for (const auto& item : popup.items[1].popup->items) EXPECT_EQ(item.flags, MF_STRING);
}

TEST(MenuDef, PopupLeavesOutWhatPassesTheLastId) {
  NestedMenus m;
  Fill(m.menu, {Separator(), Plain("C")});
  RecordingPopup popup;
  // The last id is inclusive: 0x8FFD to 0x8FFF gives three ids, which go to A, X and Y. The next
  // id then stands at 0x9000, one past the limit.
  unsigned nextId = 0x8FFD;
  m.menu.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  EXPECT_EQ(popup.Commands(), (std::vector<std::string>{"A=36861", "X=36862", "Y=36863"}));
  // Neither B nor the separator before C is shown.
  EXPECT_EQ(popup.items.size(), 2u);
  EXPECT_EQ(nextId, 0x9000u);
}

TEST(MenuDef, PopupKeepsIdsAlignedWhenASubPopupCannotBeMade) {
  NestedMenus m;
  RecordingPopup popup;
  // The fake returns null for the sub-popup, so X and Y have nowhere to go. Their ids 34817 and
  // 34818 must be passed over all the same, or choosing B would run X.
  popup.refusePopups = true;
  unsigned nextId = 0x8800;
  m.menu.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  // B keeps the id of running index 3.
  EXPECT_EQ(popup.Commands(), (std::vector<std::string>{"A=34816", "B=34819"}));
}

TEST(MenuDef, ReachesItselfAndMenusBelowItsSubMenusOnly) {
  CMenuDef a("A"), b("B"), c("C"), d("D");
  Fill(a, {SubMenu("to b", &b)});
  Fill(b, {Plain("x"), SubMenu("to c", &c)});
  // A menu reaches itself even without any sub-menu leading back to it.
  EXPECT_TRUE(a.Reaches(a));
  EXPECT_TRUE(a.Reaches(b));
  // So an option "open A" in C would close a cycle.
  EXPECT_TRUE(a.Reaches(c));
  // The relation has a direction: a leads down to c, but c has no sub-menu at all.
  EXPECT_FALSE(c.Reaches(a));
  EXPECT_FALSE(a.Reaches(d));
}

TEST(MenuDef, WalksEndOnACycleOfSubMenus) {
  CMenuDef a("A"), b("B");
  Fill(a, {Plain("a1"), SubMenu("to b", &b), Plain("a2")});
  Fill(b, {Plain("b1"), SubMenu("to a", &a)});
  EXPECT_TRUE(a.Reaches(b));
  EXPECT_TRUE(b.Reaches(a));
  // The walk goes from a into b, where the option leading back to a is not followed again. So b
  // contributes only b1, and a2 comes next with index 2.
  EXPECT_EQ(TextsByIndex(a, 4), (std::vector<std::string>{"a1", "b1", "a2", "(none)"}));
  RecordingPopup popup;
  unsigned nextId = 1;
  a.BuildPopup(popup, nextId, 0x8FFF, nullptr);
  EXPECT_EQ(popup.Commands(), (std::vector<std::string>{"a1=1", "b1=2", "a2=3"}));
  int index = 7;
  // Index 7 lies beyond the three options, which forces a walk over the whole cycle before the
  // miss is reported.
  EXPECT_FALSE(a.RunOption(nullptr, index));
}

TEST(MenuDef, SubMenusDeeperThanTheBoundAreNotEntered) {
  // A chain of menus, each with one plain option and the next menu as its sub-menu.
  std::vector<std::unique_ptr<CMenuDef>> chain;
  // Ten menus more than the bound ensure that some lie too deep to be entered.
  for (int depth = 0; depth < kMaxSubMenuDepth + 10; ++depth)
    chain.push_back(std::make_unique<CMenuDef>());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    Fill(*chain[i], {Plain("level " + std::to_string(i))});
    // The plain option is appended before the sub-menu, so the option of level i has running index
    // i. The last menu gets no sub-menu.
    if (i + 1 < chain.size()) Fill(*chain[i], {SubMenu("deeper", chain[i + 1].get())});
  }
  // The outermost menu counts as one of the levels, so the last level entered is the bound less
  // one.
  const int deepest = kMaxSubMenuDepth - 1;
  ASSERT_NE(chain[0]->GetOption(deepest), nullptr);
  EXPECT_EQ(chain[0]->GetOption(deepest)->GetText(), "level " + std::to_string(deepest));
  EXPECT_EQ(chain[0]->GetOption(deepest + 1), nullptr);
  RecordingPopup popup;
  unsigned nextId = 0;
  chain[0]->BuildPopup(popup, nextId, 0xFFFF, nullptr);
  // Each level entered uses one id and the ids start at 0, so the next id equals the number of
  // levels.
  EXPECT_EQ(nextId, static_cast<unsigned>(kMaxSubMenuDepth));
}

TEST(MenuDefList, FindsByExactNameKnowsItsMembersAndDeletesThem) {
  CMenuDefList list;
  // Made with new because the list deletes its members.
  auto* tools = new CMenuDef("Tools");
  auto* view = new CMenuDef("View");
  ASSERT_NE(list.SafeAddTail(tools), nullptr);
  ASSERT_NE(list.SafeAddTail(view), nullptr);
  Fill(*tools, {Plain("A"), SubMenu("V", view)});
  EXPECT_EQ(list.FindDefinition("View"), view);
  // The comparison is case-sensitive.
  EXPECT_EQ(list.FindDefinition("view"), nullptr);
  EXPECT_EQ(list.FindDefinition(""), nullptr);
  EXPECT_TRUE(list.HasDefinition(tools));
  // Shares its name with a member but is another object: membership goes by address, not by name.
  CMenuDef stranger("Tools");
  EXPECT_FALSE(list.HasDefinition(&stranger));
  EXPECT_FALSE(list.HasDefinition(nullptr));
}

}  // namespace
}  // namespace zarn::testing
