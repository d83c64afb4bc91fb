// The leaf form items on fake controls: the static type words, the style table and id bases
// of the controls they create, their property tables on the definition and on a live
// control, the list edge cases and the ENTRY text filter.
#include "forms/FormControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormFakes.h"
#include "diagram/NamedImage.h"
#include "forms/FormDefinitions.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "platform/SystemColours.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

using testing::Character;
using testing::FakeButton;
using testing::FakeEdit;
using testing::FakeFormView;
using testing::FakeListControl;
using testing::FakeProgress;
using testing::FakeStatic;
using testing::Integer;
using testing::Text;

// Makes the item through the shared definitions under the fixed name "Item", which the creation
// test later expects as the control's text. The owner is dereferenced, so it must not be null.
std::unique_ptr<CFormItem> Make(form_item_kind_t kind, CMetaModel* owner) {
  std::unique_ptr<CObject> made = FormItemDefinitions().CreateItem(*owner, kind, "Item");
  return std::unique_ptr<CFormItem>(dynamic_cast<CFormItem*>(made.release()));
}

// Sets a property on the definition alone, with no control involved, and returns whether the item
// took it. Live controls are reached through CFormItem::Property with a node instead.
bool Define(CFormItem& item, const char* name, CScriptValue value,
            const CScriptValue* second = nullptr) {
  return FormItemDefinitions().SetItemProperty(item, name, value, second);
}

// The order of the fields matters: the registry is built from a pointer to the interpreter and the
// model from both, so they are destroyed in reverse. The view is shared by the controls a test
// makes, so its lists grow from case to case unless the test clears them.
class FormControlsTest : public ::testing::Test {
 protected:
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  FakeFormView view;
};

TEST(StaticTypeTest, KeywordsAreByteExact) {
  const std::pair<const char*, int> cases[] = {
      {"TEXT", 0}, {"BOX", 1}, {"ICON", 2}, {"BITMAP", 3}, {"METAFILE", 4},
      {"text", -1}, {"BOX ", -1}, {"", -1},
  };
  // The type starts at -1, so a rejected word must both return false and leave the out parameter
  // alone. "BOX " with its trailing blank and "text" in lower case show that nothing is trimmed or
  // folded.
  for (const auto& [word, expected] : cases) {
    static_type_t type = static_cast<static_type_t>(-1);
    EXPECT_EQ(ParseStaticType(word, type), expected >= 0) << word;
    EXPECT_EQ(static_cast<int>(type), expected) << word;
  }
}

TEST_F(FormControlsTest, EachKindStartsWithItsColoursAndMakesItsControl) {
  // One row holds the settings applied in order to a fresh item and what its control must then
  // have. idBase is what the kind adds to the id that the caller passes in.
  struct Case {
    form_item_kind_t kind;
    std::vector<std::pair<const char*, CScriptValue>> settings;
    IControlHost::ControlClass control;
    std::uint32_t style;
    std::uint32_t exStyle;
    int idBase;
  };
  // No row has WS_VISIBLE, and the fake control starts hidden, so the visibility check further
  // down passes because the item shows the control itself.
  constexpr std::uint32_t kChild = WS_CHILD;
  // ES_AUTOHSCROLL stays out of the base because a multi-line entry drops it unless HScroll is
  // set; a Windows multi-line edit without it wraps its lines. A single-line entry has it by
  // default.
  constexpr std::uint32_t kEntryBase = kChild | ES_AUTOVSCROLL | WS_TABSTOP;
  // Flags need not be 1: ReadOnly with 5 sets ES_READONLY. A BOX static is made as a button-class
  // control, so it takes the button id base 2048 and has no SS_NOTIFY. Style 1 with Default stays
  // a check box in its style and is still made the view's default button.
  const Case cases[] = {
      {FORM_ITEM_ENTRY, {}, IControlHost::EDIT, kEntryBase | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
       1024},
      {FORM_ITEM_ENTRY, {{"Multi", Integer(1)}, {"ReadOnly", Integer(5)}, {"VScroll", Integer(1)}},
       IControlHost::EDIT, kEntryBase | ES_MULTILINE | ES_READONLY | WS_VSCROLL,
       WS_EX_CLIENTEDGE, 1024},
      {FORM_ITEM_ENTRY, {{"Multi", Integer(1)}, {"HScroll", Integer(1)}}, IControlHost::EDIT,
       kEntryBase | ES_MULTILINE | WS_HSCROLL | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 1024},
      // Statics and bars take neither tab stop nor group.
      {FORM_ITEM_BAR, {{"Group", Integer(1)}}, IControlHost::SCROLLBAR, kChild | SBS_HORZ, 0, 0},
      {FORM_ITEM_BUTTON, {{"Group", Integer(1)}}, IControlHost::BUTTON,
       kChild | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 2048},
      {FORM_ITEM_BUTTON, {{"Default", Integer(1)}}, IControlHost::BUTTON,
       kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 2048},
      {FORM_ITEM_BUTTON, {{"Style", Integer(1)}, {"Default", Integer(1)}}, IControlHost::BUTTON,
       kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 2048},
      {FORM_ITEM_BUTTON, {{"Style", Integer(2)}}, IControlHost::BUTTON,
       kChild | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 2048},
      {FORM_ITEM_STATIC, {}, IControlHost::STATIC, kChild | SS_NOTIFY | SS_LEFT, 0, 0},
      {FORM_ITEM_STATIC, {{"Type", Text("BOX")}}, IControlHost::BUTTON, kChild | BS_GROUPBOX,
       0, 2048},
      {FORM_ITEM_STATIC, {{"Type", Text("ICON")}}, IControlHost::STATIC,
       kChild | SS_NOTIFY | SS_ICON, 0, 0},
      {FORM_ITEM_STATIC, {{"Type", Text("BITMAP")}}, IControlHost::STATIC,
       kChild | SS_NOTIFY | SS_BITMAP, 0, 0},
      {FORM_ITEM_STATIC, {{"Type", Text("METAFILE")}}, IControlHost::STATIC,
       kChild | SS_NOTIFY | SS_ENHMETAFILE, 0, 0},
      {FORM_ITEM_PROGRESS, {}, IControlHost::PROGRESS, kChild | WS_TABSTOP, 0, 3072},
      {FORM_ITEM_LISTBOX, {{"Sort", Integer(1)}, {"Multi", Integer(1)}, {"HScroll", Integer(1)}},
       IControlHost::LISTBOX,
       kChild | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL | WS_HSCROLL | WS_TABSTOP,
       WS_EX_CLIENTEDGE, 5120},
      {FORM_ITEM_COMBOBOX, {}, IControlHost::COMBOBOX, kChild | CBS_DROPDOWNLIST | WS_TABSTOP,
       0, 4096},
      {FORM_ITEM_COMBOBOX, {{"Style", Integer(0)}, {"Sort", Integer(1)}, {"VScroll", Integer(1)}},
       IControlHost::COMBOBOX, kChild | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0,
       4096},
  };
  for (const Case& c : cases) {
    // The style is part of the trace because several rows share a kind and could not be told apart
    // by it.
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.kind)) + " " +
                 ::testing::PrintToString(c.style));
    std::unique_ptr<CFormItem> item = Make(c.kind, &model);
    ASSERT_NE(item, nullptr);
    for (const auto& [name, value] : c.settings) ASSERT_TRUE(Define(*item, name, value)) << name;
    item->SetGeometry(5, 6, 100, 20);
    // The previous row's control has been destroyed by now, so the view must forget its pointers
    // to it. The list of kinds is not cleared, which is why the newest one is read with back().
    view.made.clear();
    view.defaultButton = nullptr;
    // The origin is added to the item's geometry: x is 10 + 5 = 15 and y is 20 + 6 = 26. With the
    // size of 100 by 20 the right and bottom edges fall at 115 and 46.
    std::unique_ptr<IControlWindow> control(item->CreateControl(view, 0xC010, {10, 20}));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(view.kinds.back(), c.control);
    EXPECT_EQ(control->GetStyle(), c.style);
    EXPECT_EQ(control->GetExStyle(), c.exStyle);
    // An entry gets 0xC010 + 1024 = 0xC410, a push button 0xC010 + 2048 = 0xC810.
    EXPECT_EQ(control->GetDlgCtrlID(), 0xC010 + c.idBase);
    EXPECT_EQ(control->GetWindowRect(), (CRect{15, 26, 115, 46}));
    EXPECT_EQ(control->GetWindowText(), "Item");
    EXPECT_TRUE(control->IsWindowVisible());
    // The mask reads the low style bits of whatever kind the row has. The list box row has 1 | 2 |
    // 8 = 11 there and passes, but a new one with LBS_NOTIFY (1) and neither sorting nor multiple
    // selection would look like BS_DEFPUSHBUTTON (1). The second half finds the check box row by
    // its two settings, so another button row with two settings would be expected to be the
    // default as well.
    const bool isDefault = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ||
                           (c.kind == FORM_ITEM_BUTTON && c.settings.size() == 2);
    EXPECT_EQ(view.defaultButton, isDefault ? control.get() : nullptr);
  }
  // The expected colours are asked from the system at run time, so the check does not depend on
  // the colour scheme of the machine.
  const std::pair<form_item_kind_t, std::pair<COLORREF, COLORREF>> colours[] = {
      {FORM_ITEM_ENTRY, {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)}},
      {FORM_ITEM_BUTTON, {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)}},
      {FORM_ITEM_STATIC, {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)}},
      {FORM_ITEM_LISTBOX, {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)}},
      {FORM_ITEM_COMBOBOX, {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)}},
  };
  for (const auto& [kind, bgFg] : colours) {
    std::unique_ptr<CFormItem> item = Make(kind, &model);
    EXPECT_EQ(item->GetBg(), bgFg.first) << kind;
    EXPECT_EQ(item->GetFg(), bgFg.second) << kind;
  }
}

TEST_F(FormControlsTest, AnEditGetsItsPasswordCharacterAndLimitAndAProgressBarItsRange) {
  std::unique_ptr<CFormItem> entry = Make(FORM_ITEM_ENTRY, &model);
  std::unique_ptr<IControlWindow> plain(entry->CreateControl(view, 0, {}));
  // The fake's limit starts at 0, so the 256 comes from the item: an entry without Chars still
  // sets a limit.
  EXPECT_EQ(static_cast<FakeEdit&>(*plain).limit, 256);
  EXPECT_EQ(static_cast<FakeEdit&>(*plain).password, '\0');
  ASSERT_TRUE(Define(*entry, "PassWd", Character('*')));
  ASSERT_TRUE(Define(*entry, "Chars", Integer(12)));
  // The settings reach a control when it is created, so the changed definition is checked on a
  // second one.
  std::unique_ptr<IControlWindow> hidden(entry->CreateControl(view, 0, {}));
  EXPECT_EQ(static_cast<FakeEdit&>(*hidden).limit, 12);
  EXPECT_EQ(static_cast<FakeEdit&>(*hidden).password, '*');
  // The item is a temporary that dies at the end of this statement, while the bar is owned here
  // and outlives it. The fake's range starts as -1 to -1, so 0 to 100 must have been set.
  std::unique_ptr<IControlWindow> bar(Make(FORM_ITEM_PROGRESS, &model)->CreateControl(view, 0, {}));
  EXPECT_EQ(static_cast<FakeProgress&>(*bar).low, 0);
  EXPECT_EQ(static_cast<FakeProgress&>(*bar).high, 100);
  // A control the view cannot make is none.
  view.failAfter = 0;
  // The item has to hand on the view's null without first setting a limit or password character on
  // it.
  EXPECT_EQ(entry->CreateControl(view, 0, {}), nullptr);
}

TEST_F(FormControlsTest, ABitmapStaticShowsItsNamedImageAndOthersNone) {
  auto* image = new CNamedImage("Logo.bmp");
  model.GetNamedImages().AddTail(image);
  std::unique_ptr<CFormItem> item = Make(FORM_ITEM_STATIC, &model);
  // Image names are matched with case, so this spelling finds nothing and the set is refused.
  EXPECT_FALSE(Define(*item, "Image", Text("logo.bmp")));
  ASSERT_TRUE(Define(*item, "Image", Text("Logo.bmp")));
  // The definition keeps its image whatever the type, but hands it to the control for BITMAP
  // alone. The same item goes from text to bitmap to icon here without Image being set again.
  std::unique_ptr<IControlWindow> text(item->CreateControl(view, 0, {}));
  EXPECT_EQ(static_cast<FakeStatic&>(*text).bitmap, nullptr);
  ASSERT_TRUE(Define(*item, "Type", Text("BITMAP")));
  std::unique_ptr<IControlWindow> bitmap(item->CreateControl(view, 0, {}));
  // Compares addresses: the control is given the named image's own bitmap and not a copy, so the
  // image has to outlive its use there.
  EXPECT_EQ(static_cast<FakeStatic&>(*bitmap).bitmap, &image->GetDib());
  ASSERT_TRUE(Define(*item, "Type", Text("ICON")));
  std::unique_ptr<IControlWindow> icon(item->CreateControl(view, 0, {}));
  EXPECT_EQ(static_cast<FakeStatic&>(*icon).bitmap, nullptr);
  // A bitmap static without an image is an empty bitmap control.
  std::unique_ptr<CFormItem> empty = Make(FORM_ITEM_STATIC, &model);
  ASSERT_TRUE(Define(*empty, "Type", Text("BITMAP")));
  std::unique_ptr<IControlWindow> blank(empty->CreateControl(view, 0, {}));
  EXPECT_EQ(blank->GetStyle() & SS_TYPEMASK, SS_BITMAP);
  EXPECT_EQ(static_cast<FakeStatic&>(*blank).bitmap, nullptr);
}

TEST_F(FormControlsTest, DefinitionSetsTakeTheirTypesAndLeaveLiveOnlyNamesUnhandled) {
  struct Case {
    form_item_kind_t kind;
    const char* name;
    CScriptValue value;
    bool handled;
  };
  // Types are not converted: '#' has the code 35, yet Integer(35) is refused for PassWd, as the
  // text "12" is for Chars. Names that act on a running control, such as Status, Progress, AddList
  // and Remove, report false on a bare definition. A bar takes the common name Border but not
  // Sort.
  const Case cases[] = {
      {FORM_ITEM_ENTRY, "PassWd", Character('#'), true},
      {FORM_ITEM_ENTRY, "PassWd", Integer(35), false},
      {FORM_ITEM_ENTRY, "Chars", Text("12"), false},
      {FORM_ITEM_ENTRY, "Numeric", Integer(1), true},
      {FORM_ITEM_ENTRY, "Text", Text("typed"), true},
      {FORM_ITEM_ENTRY, "Status", Integer(1), false},
      {FORM_ITEM_BUTTON, "Status", Integer(1), false},
      {FORM_ITEM_BUTTON, "Style", Integer(7), true},
      {FORM_ITEM_STATIC, "Type", Text("box"), false},
      {FORM_ITEM_STATIC, "Type", Integer(1), false},
      {FORM_ITEM_STATIC, "Image", Text("none.bmp"), false},
      {FORM_ITEM_PROGRESS, "Progress", Integer(5), false},
      {FORM_ITEM_BAR, "Sort", Integer(1), false},
      {FORM_ITEM_BAR, "Border", Integer(1), true},
      {FORM_ITEM_LISTBOX, "Multi", Integer(1), true},
      {FORM_ITEM_LISTBOX, "Style", Integer(1), false},
      {FORM_ITEM_LISTBOX, "AddList", Text("x"), false},
      {FORM_ITEM_COMBOBOX, "Style", Integer(0), true},
      {FORM_ITEM_COMBOBOX, "Multi", Integer(1), false},
      {FORM_ITEM_COMBOBOX, "Remove", Integer(1), false},
  };
  for (const Case& c : cases) {
    // A fresh item for each row keeps one row's setting from affecting the next.
    std::unique_ptr<CFormItem> item = Make(c.kind, &model);
    EXPECT_EQ(Define(*item, c.name, c.value), c.handled) << c.kind << " " << c.name;
  }
  // The grid is held as a plain CObject and recognised through GetItemKind, without a cast to a
  // form item.
  const std::unique_ptr<CObject> grid =
      FormItemDefinitions().CreateItem(model, FORM_ITEM_GRID, "Grid");
  EXPECT_EQ(FormItemDefinitions().GetItemKind(*grid), FORM_ITEM_GRID);
}

TEST_F(FormControlsTest, EntryFlagsReadFromTheDefinitionAndStyleBitsFromTheControl) {
  std::unique_ptr<CFormItem> entry = Make(FORM_ITEM_ENTRY, &model);
  // Upper goes in as 9 and reads back as 1: the definition keeps a flag, not the number.
  ASSERT_TRUE(Define(*entry, "Upper", Integer(9)));
  ASSERT_TRUE(Define(*entry, "Multi", Integer(1)));
  CScriptValue value;
  // With a null node the definition answers.
  ASSERT_TRUE(entry->Property("Upper", value, nullptr, nullptr, false));
  EXPECT_EQ(value.GetInteger(), 1);
  std::unique_ptr<IControlWindow> control(entry->CreateControl(view, 0, {}));
  // The node ties the item to its control. It is declared after both, so it is destroyed before
  // the things it points at.
  CFormNode node(entry.get(), control.get());
  ASSERT_TRUE(entry->Property("Lower", value, nullptr, &node, false));
  EXPECT_EQ(value.GetInteger(), 0);
  // ES_MULTILINE is 4, and the live read returns the masked style bit as it is. Callers should
  // test for nonzero, not for 1.
  ASSERT_TRUE(entry->Property("Multi", value, nullptr, &node, false));
  EXPECT_EQ(value.GetInteger(), 4);
  // The assignment yields the variable itself, which lets a set pass its new value by reference in
  // one line. Windows does not let an edit change ES_MULTILINE after creation, and the item
  // refuses the set.
  EXPECT_FALSE(entry->Property("Multi", value = Integer(0), nullptr, &node, true));
  ASSERT_TRUE(entry->Property("ReadOnly", value = Integer(1), nullptr, &node, true));
  ASSERT_TRUE(entry->Property("ReadOnly", value, nullptr, &node, false));
  // The style bit of ES_READONLY again, not the 1 that was set.
  EXPECT_EQ(value.GetInteger(), 0x800);
  ASSERT_TRUE(entry->Property("PassWd", value = Character('%'), nullptr, &node, true));
  ASSERT_TRUE(entry->Property("PassWd", value, nullptr, &node, false));
  EXPECT_EQ(value.Type(), SV_CHAR);
  EXPECT_EQ(value.GetChar(), '%');
  ASSERT_TRUE(entry->Property("Chars", value = Integer(3), nullptr, &node, true));
  ASSERT_TRUE(entry->Property("Chars", value, nullptr, &node, false));
  EXPECT_EQ(value.GetInteger(), 3);
  // VScroll can be set on the definition, but a live control does not answer for it even when
  // read.
  EXPECT_FALSE(entry->Property("VScroll", value, nullptr, &node, false));
  // The common names still answer.
  ASSERT_TRUE(entry->Property("Text", value = Text("abc"), nullptr, &node, true));
  EXPECT_EQ(control->GetWindowText(), "abc");
}

TEST_F(FormControlsTest, ButtonsReadTheirStateAndStyleAndTurnIntoOtherKinds) {
  std::unique_ptr<CFormItem> item = Make(FORM_ITEM_BUTTON, &model);
  std::unique_ptr<IControlWindow> control(item->CreateControl(view, 0, {}));
  auto& button = static_cast<FakeButton&>(*control);
  CFormNode node(item.get(), control.get());
  CScriptValue value;
  // A push button keeps no state.
  ASSERT_TRUE(item->Property("Status", value = Integer(1), nullptr, &node, true));
  // The set above was handled, but FakeButton::SetCheck drops the state of a push button, so the
  // read succeeds with 0.
  ASSERT_TRUE(item->Property("Status", value, nullptr, &node, false));
  EXPECT_EQ(value.GetInteger(), 0);
  // The steps run in order on the same button. A set of 7 turns it into a push button, read as 0.
  // The last step leaves a check box, which the Status checks below need because a push button
  // would keep no state.
  const std::pair<int, int> styles[] = {{1, 1}, {2, 2}, {0, 0}, {7, 0}, {1, 1}};
  for (const auto& [set, read] : styles) {
    ASSERT_TRUE(item->Property("Style", value = Integer(set), nullptr, &node, true));
    ASSERT_TRUE(item->Property("Style", value, nullptr, &node, false));
    EXPECT_EQ(value.GetInteger(), read) << set;
  }
  // One frame redraw for each of the five sets; the reads in between add none.
  EXPECT_EQ(button.frameRedraws, 5);
  // A negative number counts as checked too: -4 is stored as 1.
  ASSERT_TRUE(item->Property("Status", value = Integer(-4), nullptr, &node, true));
  EXPECT_EQ(button.check, 1);
  // 2 is the indeterminate state of a Windows check box. Written straight into the fake, it shows
  // that a read returns the state unchanged and does not cut it to 0 or 1.
  button.check = 2;
  ASSERT_TRUE(item->Property("Status", value, nullptr, &node, false));
  EXPECT_EQ(value.GetInteger(), 2);
  // Default is taken by the definition before creation; on a live button the set is refused.
  EXPECT_FALSE(item->Property("Default", value = Integer(1), nullptr, &node, true));
}

TEST_F(FormControlsTest, AProgressBarTakesItsPosition) {
  std::unique_ptr<CFormItem> item = Make(FORM_ITEM_PROGRESS, &model);
  std::unique_ptr<IControlWindow> control(item->CreateControl(view, 0, {}));
  CFormNode node(item.get(), control.get());
  CScriptValue value = Integer(42);
  ASSERT_TRUE(item->Property("Progress", value, nullptr, &node, true));
  EXPECT_EQ(static_cast<FakeProgress&>(*control).pos, 42);
  // Progress can be written but not read on a live bar, although the control knows its position.
  EXPECT_FALSE(item->Property("Progress", value, nullptr, &node, false));
  EXPECT_FALSE(item->Property("Progress", value = Text("42"), nullptr, &node, true));
}

// A live list item over a fake list with entries.
struct LiveList {
  // The settings go in before the control is created, since styles such as multiple selection are
  // chosen then. The texts are added straight to the fake, past the item, so that a test starts
  // from a known list. The fields are declared as item, control, node and are thus destroyed in
  // the opposite order.
  LiveList(CMetaModel& model, FakeFormView& view, form_item_kind_t kind,
           std::vector<std::pair<const char*, CScriptValue>> settings,
           std::vector<std::string> texts)
      : item(Make(kind, &model)) {
    for (const auto& [name, value] : settings) Define(*item, name, value);
    control.reset(item->CreateControl(view, 0, {}));
    node = std::make_unique<CFormNode>(item.get(), control.get());
    for (const std::string& text : texts) List().AddString(text);
  }
  // The cast holds for list boxes and combo boxes, the two kinds for which FakeFormView makes a
  // FakeListControl.
  FakeListControl& List() { return static_cast<FakeListControl&>(*control); }
  bool Set(const char* name, CScriptValue value, const CScriptValue* second = nullptr) {
    return item->Property(name, value, second, node.get(), true);
  }
  // A refused read is reported with the property's name, and the test goes on with an empty value.
  CScriptValue Get(const char* name) {
    CScriptValue value;
    EXPECT_TRUE(item->Property(name, value, nullptr, node.get(), false)) << name;
    return value;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& entry : List().entries) texts.push_back(entry.text);
    return texts;
  }
  std::unique_ptr<CFormItem> item;
  std::unique_ptr<IControlWindow> control;
  std::unique_ptr<CFormNode> node;
};

TEST_F(FormControlsTest, ComboBoxRemoveSelectsTheEntryAtItsIndexOrTheFirst) {
  struct Case {
    std::vector<std::string> texts;
    int selected;
    std::int32_t remove;
    std::vector<std::string> left;
    int selectedAfter;
  };
  // Remove with 1 deletes the selected entry and selects what moved into its place: with b gone
  // from a, b, c, index 1 is c. After c is deleted, index 2 no longer exists and the selection
  // goes to 0. An emptied list ends at -1. Remove with 0 empties the list.
  const Case cases[] = {
      {{"a", "b", "c"}, 2, 1, {"a", "b"}, 0},
      {{"a", "b", "c"}, 1, 1, {"a", "c"}, 1},
      {{"a"}, 0, 1, {}, -1},
      // Nothing selected: nothing removed.
      {{"a", "b"}, -1, 1, {"a", "b"}, -1},
      {{"a", "b"}, 1, 0, {}, -1},
  };
  for (const Case& c : cases) {
    LiveList combo(model, view, FORM_ITEM_COMBOBOX, {}, c.texts);
    combo.List().current = c.selected;
    ASSERT_TRUE(combo.Set("Remove", Integer(c.remove)));
    EXPECT_EQ(combo.Texts(), c.left) << c.selected;
    EXPECT_EQ(combo.List().current, c.selectedAfter) << c.selected;
  }
}

TEST_F(FormControlsTest, ComboBoxSelectionSearchesByPrefixAndADropDownTakesTheText) {
  LiveList list(model, view, FORM_ITEM_COMBOBOX, {}, {"Alpha", "Beta", "Bravo"});
  // Nothing is selected yet. The control's own text is still "Item" from its creation, so the
  // empty string shows that a drop-down list does not answer with that text.
  EXPECT_STREQ(list.Get("Selection").GetString(), "");
  EXPECT_EQ(list.Get("SelSize").GetInteger(), 0);
  // The search folds case and compares prefixes: "br" passes over Alpha and Beta and stops at
  // Bravo, index 2.
  ASSERT_TRUE(list.Set("Selection", Text("br")));
  EXPECT_EQ(list.List().current, 2);
  EXPECT_STREQ(list.Get("Selection").GetString(), "Bravo");
  // Matching nothing leaves a drop-down list as it was.
  ASSERT_TRUE(list.Set("Selection", Text("Gamma")));
  EXPECT_EQ(list.List().current, 2);
  EXPECT_EQ(list.Get("SelSize").GetInteger(), 1);
  EXPECT_EQ(list.Get("Size").GetInteger(), 3);

  // Style 0 is the drop-down kind with an edit field. Gamma matches no entry, so nothing is
  // selected, and the text goes into the field, from which Selection reads it back.
  LiveList edit(model, view, FORM_ITEM_COMBOBOX, {{"Style", Integer(0)}}, {"Alpha"});
  ASSERT_TRUE(edit.Set("Selection", Text("Gamma")));
  EXPECT_EQ(edit.List().current, -1);
  EXPECT_STREQ(edit.Get("Selection").GetString(), "Gamma");
}

TEST_F(FormControlsTest, ListsAreSetWholeAndAddedToWithTheirObjects) {
  LiveList list(model, view, FORM_ITEM_LISTBOX, {}, {"old"});
  // The array starts without rows; SetElement makes room for each one and returns 0 on success.
  CScriptValue texts(SV_STRING | SV_TWO_DIMENSIONS, 0, 0);
  for (std::uint32_t index = 0; index < 2; ++index)
    ASSERT_EQ(texts.SetElement(Text(index == 0 ? "one" : "two"), index), 0);
  ASSERT_TRUE(list.Set("List", texts));
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(list.Set("List", Text("one")));
  // Its address is what matters: the entry carries it as item data.
  int object = 0;
  CScriptValue oid;
  oid.SetOid(&object);
  ASSERT_TRUE(list.Set("AddList", Text("three"), &oid));
  // While refuse is on, AddString returns -1, which the item must turn into a failed set. The list
  // read below still has three entries.
  list.List().refuse = true;
  EXPECT_FALSE(list.Set("AddList", Text("four")));
  CScriptValue all = list.Get("List");
  ASSERT_TRUE(all.IsStringArray());
  ASSERT_EQ(all.Count(), 3u);
  EXPECT_STREQ(all.Row(2)->GetString(), "three");
  CScriptValue data = list.Get("ListData");
  ASSERT_EQ(data.Count(), 3u);
  // Entries set through List carry no object, while the second value of AddList stays with its
  // entry.
  EXPECT_EQ(data.Handles()[0], nullptr);
  EXPECT_EQ(data.Handles()[2], &object);
  EXPECT_EQ(list.Get("SelData").GetOid(), nullptr);
  ASSERT_TRUE(list.Set("Selection", Text("THR")));
  EXPECT_EQ(list.Get("SelData").GetOid(), &object);
  // GetSelCount gives -1 on a single-selection list box, and SelSize reports that even though an
  // entry is selected. A combo box gives 0 or 1 instead.
  EXPECT_EQ(list.Get("SelSize").GetInteger(), -1);
}

TEST_F(FormControlsTest, ListBoxUpAndDownMoveTheSelectedEntryWithinBounds) {
  struct Case {
    const char* name;
    int selected;
    std::int32_t places;
    std::vector<std::string> after;
    int selectedAfter;
  };
  // A move that does not fit is dropped, not shortened: Up by 2 from index 1 would land at -1, so
  // nothing changes. Up by 2 from 3 lands at 1 and pushes b and c down. Zero or negative places
  // and a missing selection change nothing either, yet the set still counts as handled.
  const Case cases[] = {
      {"Up", 1, 2, {"a", "b", "c", "d"}, 1},
      {"Up", 3, 2, {"a", "d", "b", "c"}, 1},
      {"Up", 2, 0, {"a", "b", "c", "d"}, 2},
      {"Up", -1, 1, {"a", "b", "c", "d"}, -1},
      {"Down", 3, 1, {"a", "b", "c", "d"}, 3},
      {"Down", 0, 3, {"b", "c", "d", "a"}, 3},
      {"Down", 0, -1, {"a", "b", "c", "d"}, 0},
  };
  for (const Case& c : cases) {
    LiveList list(model, view, FORM_ITEM_LISTBOX, {}, {"a", "b", "c", "d"});
    // The marker checks that the item data moves with the text. The fake's InsertString makes an
    // entry without data, so a move done by deleting and inserting has to carry it over.
    int marker = 0;
    // The fake throws for index -1, so the row without a selection gets no marker.
    if (c.selected >= 0) list.List().SetItemData(c.selected, &marker);
    list.List().current = c.selected;
    ASSERT_TRUE(list.Set(c.name, Integer(c.places)));
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.selected));
    EXPECT_EQ(list.Texts(), c.after);
    EXPECT_EQ(list.List().current, c.selectedAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(list.List().GetItemData(c.selectedAfter), &marker);
    }
  }
}

TEST_F(FormControlsTest, AMultipleSelectionListSelectsWholeTextsAndRemovesEverySelected) {
  LiveList list(model, view, FORM_ITEM_LISTBOX, {{"Multi", Integer(1)}}, {"ab", "abc", "b", "c"});
  // With multiple selection the whole text must match, though case does not: ABC selects abc at
  // index 1, and c adds index 3. The text "a" is a mere prefix of ab and selects nothing, but the
  // set still succeeds.
  ASSERT_TRUE(list.Set("Selection", Text("ABC")));
  ASSERT_TRUE(list.Set("Selection", Text("c")));
  ASSERT_TRUE(list.Set("Selection", Text("a")));
  EXPECT_EQ(list.Get("SelSize").GetInteger(), 2);
  CScriptValue selected = list.Get("Selection");
  ASSERT_TRUE(selected.IsStringArray());
  ASSERT_EQ(selected.Count(), 2u);
  EXPECT_STREQ(selected.Row(0)->GetString(), "abc");
  EXPECT_STREQ(selected.Row(1)->GetString(), "c");
  EXPECT_EQ(list.Get("SelData").Count(), 2u);
  // Removes all the selected entries. Taking out index 1 moves c from 3 to 2, so the removal must
  // run from the end or allow for the shift, or c would be missed.
  ASSERT_TRUE(list.Set("Remove", Integer(1)));
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"ab", "b"}));
}

TEST_F(FormControlsTest, TheEntryFilterKeepsDigitsOrMapsCaseAndPutsTheCaretBack) {
  struct Case {
    std::vector<const char*> flags;
    const char* typed;
    int caret;
    const char* filtered;
    int caretAfter;
  };
  // The caret goes back to its old place but not past the new end: 4 in a1b2 becomes 2 in 12.
  // Lower wins when both case flags are set. The second literal is split so that its last digit is
  // not read as part of the hex escape.
  const Case cases[] = {
      // Numeric wins over Upper; bytes from 128 up are dropped too.
      {{"Numeric", "Upper"}, "a1b2", 4, "12", 2},
      {{"Numeric"}, "1\xC3\xA9" "2", 1, "12", 1},
      {{"Lower", "Upper"}, "AbC", 2, "abc", 2},
      {{"Upper"}, "abc", 1, "ABC", 1},
      {{}, "aB1", 1, "aB1", 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFormItem> entry = Make(FORM_ITEM_ENTRY, &model);
    for (const char* flag : c.flags) ASSERT_TRUE(Define(*entry, flag, Integer(1)));
    std::unique_ptr<IControlWindow> control(entry->CreateControl(view, 0, {}));
    auto& edit = static_cast<FakeEdit&>(*control);
    CFormNode node(entry.get(), control.get());
    // Text and caret are put in as if typed. Writing the fields raises no event, so the test sends
    // the events itself.
    edit.text = c.typed;
    edit.selStart = edit.selEnd = c.caret;
    // This event must leave the text alone; the filter runs on FORM_EVENT_CONTROL_UPDATE, sent
    // next.
    node.OnControlEvent(FORM_EVENT_UPDATE);
    EXPECT_EQ(edit.text, c.typed);
    node.OnControlEvent(FORM_EVENT_CONTROL_UPDATE);
    EXPECT_EQ(edit.text, c.filtered) << c.typed;
    EXPECT_EQ(edit.selStart, c.caretAfter) << c.typed;
    EXPECT_EQ(edit.selEnd, c.caretAfter) << c.typed;
  }
}

}  // namespace
}  // namespace zarn
