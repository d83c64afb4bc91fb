// Drawable meta types: inheritance of the defaults, the attachment names, the side letters,
// menus by name, the position setters through the document, list-box font sizes and colours,
// and every drawable, LINK and LISTBOX row reaching its accessor.
#include "diagram/MetaDrawable.h"

#include <gtest/gtest.h>

#include "MetaTypesFixture.h"
#include "model/MenuDef.h"

namespace zarn::testing {
namespace {

using MetaDrawableTest = MetaTypesFixture;

TEST_F(MetaDrawableTest, AttachmentNamesSetOneEdgeAndReadByTheBitsOfEveryEdge) {
  // The word holds four bits per edge: top lowest, then bottom, left and right. In each group 1
  // means top or left, 2 means bottom or right, and 4 means ratio. So left with ratio turns 0x1111
  // into 0x1411.
  struct Set {
    const char* side;
    const char* anchor;
    bool accepted;
    std::uint32_t word;  // from the default 0x1111
  };
  // Top and bottom edges take only vertical anchors, left and right only horizontal ones, and
  // ratio suits both. Side names are case-sensitive, so "Top" is refused. A refused pair leaves
  // the word at its default.
  const Set sets[] = {
      {"top", "ratio", true, 0x1114},    {"top", "bottom", true, 0x1112},
      {"bottom", "top", true, 0x1111},   {"bottom", "bottom", true, 0x1121},
      {"left", "left", true, 0x1111},    {"left", "right", true, 0x1211},
      {"left", "ratio", true, 0x1411},   {"left", "bottom", false, 0x1111},
      {"right", "top", false, 0x1111},   {"right", "right", true, 0x2111},
      {"middle", "top", false, 0x1111},  {"Top", "top", false, 0x1111},
  };
  for (const Set& set : sets) {
    // A fresh type for each case, so that each starts from the default word and not from the
    // previous result.
    auto& type = Make<CMetaDrawable>("LISTBOX", (std::string("T") + set.side + set.anchor).c_str());
    EXPECT_EQ(type.SetAttach(set.side, set.anchor), set.accepted) << set.side << " " << set.anchor;
    EXPECT_EQ(type.GetAttachWord(), set.word) << set.side << " " << set.anchor;
  }

  // The mask picks the edge to read, and the name depends on which bit is set within it. With the
  // word 0x1211 and the mask 0x0F00, the bit for 2 is set, giving "right".
  struct Get {
    std::uint32_t word;
    std::uint32_t mask;
    const char* name;
  };
  // The last entry has no bit set at all and still reads as "ratio", so ratio is also the answer
  // for an edge without an anchor.
  const Get gets[] = {
      {0x1111, 0x00F0, "top"},    // the bottom edge follows the parent's top
      {0x1121, 0x00F0, "bottom"}, {0x1114, 0x000F, "ratio"}, {0x1211, 0x0F00, "right"},
      {0x1111, 0xF000, "left"},   {0x2111, 0xF000, "right"},  {0x0000, 0x000F, "ratio"},
  };
  auto& type = Make<CMetaDrawable>("LISTBOX", "Reader");
  for (const Get& get : gets) {
    // Replaces the whole word, so one type can serve all the reads.
    type.SetAttachWord(get.word);
    std::string name;
    type.GetAttach(get.mask, name);
    EXPECT_EQ(name, get.name) << std::hex << get.word << " " << get.mask;
  }
}

TEST_F(MetaDrawableTest, AttachmentRowsSetAtTypeLevelAndReadTheTypeOnAnInstance) {
  auto& type = Make<CMetaDrawable>("LISTBOX", "Items");
  EXPECT_EQ(model.SetTypeProperty(&type, "AttachLeft", Text("bottom")), ERR_INVALID_ATTACHMENT_RULE);
  ASSERT_EQ(model.SetTypeProperty(&type, "AttachRight", Text("ratio")), ERR_NONE);
  // Only the right edge became 4. The left edge is still 1, so the refused "bottom" before it
  // changed nothing.
  EXPECT_EQ(type.GetAttachWord(), 0x4111u);
  auto& list = Add<FakeList>(type);
  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("AttachRight", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "ratio");
  EXPECT_EQ(list.SetPropertyValue("AttachRight", Text("left")), ERR_SET_CONSTANT_PROPERTY);
}

TEST_F(MetaDrawableTest, SideReadsAsALetterAndOnlyThreeLettersAreAccepted) {
  auto& type = Make<CMetaDrawable>("LISTBOX", "Items");
  EXPECT_EQ(model.SetTypeProperty(&type, "Side", Character('x')), ERR_INVALID_SIDE);
  // The refused letter leaves the default 2 in place, the value that reads as 'm'.
  EXPECT_EQ(type.GetSide(), 2);
  ASSERT_EQ(model.SetTypeProperty(&type, "Side", Character('d')), ERR_NONE);
  EXPECT_EQ(type.GetSide(), 1);

  auto& list = Add<FakeList>(type);
  struct Case {
    std::int32_t stored;
    char read;
  };
  for (const Case c : {Case{0, 's'}, Case{1, 'd'}, Case{2, 'm'}, Case{7, 'm'}, Case{-1, 'm'}}) {
    // Stores the number directly, past the letter check of the row, which is the way to get values
    // such as 7 and -1 in. Anything but 0 and 1 reads as 'm'.
    list.SetLinkMove(c.stored);
    CScriptValue value;
    ASSERT_EQ(list.GetPropertyValue("Side", value), ERR_NONE);
    EXPECT_EQ(value.GetChar(), c.read) << c.stored;
  }
  ASSERT_EQ(list.SetPropertyValue("Side", Character('s')), ERR_NONE);
  EXPECT_EQ(list.GetLinkMove(), 0);
  // The letters are case-sensitive, and a refused one keeps the side that was set before.
  EXPECT_EQ(list.SetPropertyValue("Side", Character('M')), ERR_INVALID_SIDE);
  EXPECT_EQ(list.GetLinkMove(), 0);
}

TEST_F(MetaDrawableTest, MenusAreFoundByNameAmongTheMenusOnly) {
  CMenuDef* menu = nullptr;
  CMenuDef* toolbar = nullptr;
  ASSERT_EQ(definition.CreateMenu("Edit", menu), ERR_NONE);
  // Created in the same definition as the menu, so the lookup below fails because of what it is
  // and not because the name is missing.
  ASSERT_EQ(definition.CreateToolbar("Tools", toolbar), ERR_NONE);
  auto& type = Make<CMetaDrawable>("LISTBOX", "Items");
  EXPECT_EQ(model.SetTypeProperty(&type, "DiagramMenu", Text("Tools")), ERR_UNKNOWN_MENU_NAME);
  ASSERT_EQ(model.SetTypeProperty(&type, "DiagramMenu", Text("Edit")), ERR_NONE);
  EXPECT_EQ(type.GetDiagramMenu(), menu);

  auto& list = Add<FakeList>(type);
  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("DiagramMenu", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "Edit");
  // A menu that was never set reads as an empty name without an error.
  ASSERT_EQ(list.GetPropertyValue("SelectionMenu", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "");
  EXPECT_EQ(list.SetPropertyValue("SelectionMenu", Text("Nope")), ERR_UNKNOWN_MENU_NAME);
  ASSERT_EQ(list.SetPropertyValue("SelectionMenu", Text("Edit")), ERR_NONE);
  EXPECT_EQ(list.GetSelectionMenu(), menu);
}

TEST_F(MetaDrawableTest, PositionSettersAskTheOwningDocumentAndReturnItsError) {
  auto& type = Make<CMetaDrawable>("LISTBOX", "Items");
  RecordingPositioner document;
  // Notes each request and answers it without moving anything. The cases below rely on this: the
  // inner rectangle must still be (10, 20) to (60, 90) for each of them and for the reads at the
  // end.
  CDocumentInstance sheet(&diagramType, nullptr, nullptr, &document);
  auto* outer = static_cast<FakeList*>(type.CreateInstance(&sheet, &sheet));
  sheet.AddTail(outer);
  outer->SetRect({100, 200, 400, 500});
  auto* inner = static_cast<FakeList*>(type.CreateInstance(outer, &sheet));
  outer->AddTail(inner);
  inner->SetRect({10, 20, 60, 90});

  using R = RecordingPositioner::Request;
  struct Case {
    const char* name;
    std::int32_t value;
    R expected;
  };
  // Each request carries a full position, and -1 for a size the row does not set. The absolute
  // rows subtract the parent's corner (100, 200): AbsX 150 becomes 50, and AbsY 150 becomes -50.
  const Case cases[] = {
      {"X", 5, {inner, 5, 20, -1, -1}},       {"Y", 6, {inner, 10, 6, -1, -1}},
      {"Width", 70, {inner, 10, 20, 70, -1}}, {"Height", 80, {inner, 10, 20, -1, 80}},
      {"AbsX", 150, {inner, 50, 20, -1, -1}}, {"AbsY", 150, {inner, 10, -50, -1, -1}},
  };
  for (const Case& c : cases) {
    document.requests.clear();
    ASSERT_EQ(inner->SetPropertyValue(c.name, Integer(c.value)), ERR_NONE) << c.name;
    ASSERT_EQ(document.requests.size(), 1u) << c.name;
    EXPECT_EQ(document.requests[0], c.expected) << c.name;
  }
  // Outside a drawable the absolute coordinate is the position itself.
  document.requests.clear();
  // The parent here is the document, so nothing is subtracted from 7, and the current top of 200
  // goes along unchanged.
  ASSERT_EQ(outer->SetPropertyValue("AbsX", Integer(7)), ERR_NONE);
  EXPECT_EQ(document.requests.at(0), (R{outer, 7, 200, -1, -1}));

  // Two different errors, to show that the document's own answer comes back and not one fixed
  // code.
  for (error_t refusal : {ERR_ILLEGAL_INSTANCE, ERR_PERMISSION_DENIED}) {
    document.answer = refusal;
    EXPECT_EQ(inner->SetPropertyValue("X", Integer(1)), refusal);
  }
  // A drawable whose owner is no document cannot be moved.
  auto& loose = Add<FakeList>(type);
  EXPECT_EQ(loose.SetPropertyValue("X", Integer(1)), ERR_ILLEGAL_INSTANCE);

  struct Read {
    const char* name;
    std::int32_t expected;
  };
  // Sizes are differences of the edges, 60 - 10 and 90 - 20. Absolute positions add the outer
  // corner: 100 + 10 and 200 + 20.
  for (const Read r : {Read{"X", 10}, Read{"Y", 20}, Read{"Width", 50}, Read{"Height", 70},
                       Read{"AbsX", 110}, Read{"AbsY", 220}}) {
    CScriptValue value;
    ASSERT_EQ(inner->GetPropertyValue(r.name, value), ERR_NONE) << r.name;
    EXPECT_EQ(value.GetInteger(), r.expected) << r.name;
  }
}

TEST_F(MetaDrawableTest, TypeLevelPositionAndSizeAreWhatNewInstancesTake) {
  auto& type = Make<CMetaDrawable>("LISTBOX", "Items");
  for (const auto& [name, number] : {std::pair{"X", 40}, {"Y", 50}, {"Width", 120}, {"Height", 60},
                                     {"MinWidth", 10}, {"MaxHeight", 900}}) {
    ASSERT_EQ(model.SetTypeProperty(&type, name, Integer(number)), ERR_NONE) << name;
  }
  ASSERT_EQ(model.SetTypeProperty(&type, "Selectable", Integer(0)), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&type, "ToolTip", Text("A list")), ERR_NONE);
  // Created only after all the type settings, because an instance takes its position, size and
  // flags when it is made.
  auto& list = Add<FakeList>(type);
  // The rectangle stores edges, not sizes: 40 + 120 gives 160 and 50 + 60 gives 110.
  EXPECT_EQ(list.GetRect(), (CIntRect{40, 50, 160, 110}));
  EXPECT_EQ(list.GetMinWidth(), 10);
  EXPECT_EQ(list.GetMaxHeight(), 900);
  EXPECT_FALSE(list.HasFlag(kDrawableSelectable));

  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("ToolTip", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "A list");
  ASSERT_EQ(list.SetPropertyValue("Visible", Integer(0)), ERR_NONE);
  EXPECT_FALSE(list.HasFlag(kDrawableVisible));
  ASSERT_EQ(list.SetPropertyValue("MaxWidth", Integer(777)), ERR_NONE);
  EXPECT_EQ(list.GetMaxWidth(), 777);
  // Writing one limit must not disturb the others.
  EXPECT_EQ(list.GetMinWidth(), 10);
}

TEST_F(MetaDrawableTest, FontSizeIsKeptInTenthsAndReadInWholePoints) {
  auto& type = Make<CMetaListBox>("LISTBOX", "Items");
  ASSERT_EQ(model.SetTypeProperty(&type, "FontSize", Integer(12)), ERR_NONE);
  EXPECT_EQ(type.GetFontSize(), 120);

  auto& list = Add<FakeList>(type);
  ASSERT_EQ(list.SetPropertyValue("FontSize", Integer(12)), ERR_NONE);
  EXPECT_EQ(list.fontSize, 120);
  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("FontSize", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 12);
  // Set directly, because the row can only write whole points. 125 tenths read back as 12, so the
  // fraction is cut off and not rounded to 13.
  list.fontSize = 125;
  ASSERT_EQ(list.GetPropertyValue("FontSize", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 12);
}

TEST_F(MetaDrawableTest, ListOptionsSetAndClearTheirBitsOnly) {
  auto& type = Make<CMetaListBox>("LISTBOX", "Items");
  auto& list = Add<FakeList>(type);
  // Starts with one bit to be cleared, one to be left alone, and the scroll bit off. Any non-zero
  // value, here 5, sets a bit, and zero clears it. Sort must survive both writes.
  list.options = kListBorder | kListSort;
  ASSERT_EQ(list.SetPropertyValue("VScroll", Integer(5)), ERR_NONE);
  ASSERT_EQ(list.SetPropertyValue("Border", Integer(0)), ERR_NONE);
  EXPECT_EQ(list.options, kListVScroll | kListSort);
  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("Sort", value), ERR_NONE);
  // A set option reads as 1, not as the value of its bit.
  EXPECT_EQ(value.GetInteger(), 1);
  ASSERT_EQ(list.GetPropertyValue("Selection", value), ERR_NONE);
  // With nothing selected the row succeeds and gives a null object.
  EXPECT_EQ(value.GetOid(), nullptr);
}

TEST_F(MetaDrawableTest, ListBoxColoursAreTheDrawableOnesSwappedAndInherited) {
  // LINK types keep the drawable colours.
  auto& plain = Make<CMetaDrawable>("LINK", "Wire");
  EXPECT_EQ(plain.GetFg(), 0xFFFFFFu);
  EXPECT_EQ(plain.GetBg(), 0u);
  auto& lists = Make<CMetaListBox>("LISTBOX", "Items");
  EXPECT_EQ(lists.GetFg(), 0u);
  EXPECT_EQ(lists.GetBg(), 0xFFFFFFu);
  // Inherits colours that are already swapped. Swapping again for each derived type would turn it
  // back to white on black.
  auto& derived = Make<CMetaListBox>("Items", "Choices");
  EXPECT_EQ(derived.GetFg(), 0u);
  EXPECT_EQ(derived.GetBg(), 0xFFFFFFu);

  ASSERT_EQ(model.SetTypeProperty(&lists, "SelCol", Integer(0x123456)), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&lists, "Font", Text("Courier New")), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&lists, "OnClick", Text("pick();")), ERR_NONE);
  ASSERT_EQ(definition.SetGeometry(&lists, 500, 400, 100, 100, 1000, 1000), ERR_NONE);
  // Made after the changes, so it has them all, while the earlier sibling keeps Arial. A type
  // copies its parent's settings when created and does not follow later ones.
  auto& later = Make<CMetaListBox>("Items", "Later");
  EXPECT_EQ(later.GetSelectionColour(), 0x123456u);
  EXPECT_EQ(later.GetFontName(), "Courier New");
  EXPECT_EQ(later.GetOnClick(), "pick();");
  EXPECT_EQ(later.GetWidth(), 500);
  EXPECT_EQ(later.GetMinHeight(), 100);
  EXPECT_EQ(derived.GetFontName(), "Arial");  // made before the change
}

TEST_F(MetaDrawableTest, EveryDrawableLinkAndListRowReachesItsAccessor) {
  auto& wire = Make<CMetaLink>("LINK", "Wire");
  auto& items = Make<CMetaListBox>("LISTBOX", "Items");
  auto& link = Add<FakeLink>(wire);
  auto& list = Add<FakeList>(items);
  struct Kind {
    CInstance* instance;
    int table;
  };
  // Both instances go through the shared drawable rows and then the rows of their own kind, so
  // accessors are tried on every class they must handle.
  for (const Kind kind : {Kind{&link, kLinkTable}, Kind{&list, kListBoxTable}}) {
    for (int table : {static_cast<int>(kDrawableTable), kind.table}) {
      const CPropertyTable& rows = *registry.GetTable(table);
      // GetNext moves pos on to the following row, which is why the loop has no step of its own.
      // Rows added to these tables later are covered without a change here.
      for (CTreeNode* pos = rows.GetFirstPosition(); pos != nullptr;) {
        const auto& row = *static_cast<const CPropertyDef*>(rows.GetNext(pos));
        CScriptValue value;
        // Only the error code is checked, not the value. A failure prints the row's name, since
        // the loop gives no other hint of which one it was.
        EXPECT_EQ(kind.instance->GetMetaType()->InvokeAccessor(row, value, kind.instance, false),
                  ERR_NONE)
            << row.GetName();
      }
    }
  }
}

}  // namespace
}  // namespace zarn::testing
