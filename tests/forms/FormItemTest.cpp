// Form items: event keywords, defaults, geometry, attachment, handlers, the common property
// table on the definition and on a live control, and the styles a leaf control takes.
#include "forms/FormItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FormFakes.h"
#include "platform/SystemColours.h"

namespace zarn {
namespace {

using testing::FakeControl;
using testing::FakeFormView;
using testing::Integer;
using testing::Real;
using testing::Text;

// The tests run from single calls on a bare item up to the whole property table. An item is both a
// definition, changed when Property gets no node, and the description of a live control, reached
// when it gets one; the table checks both sides and also what must stay untouched. The last test
// takes the remaining step, in which ApplyCommonStyles carries a definition's settings over to a
// new control. Items are made without a container and controls are fakes, so no real window is
// needed.
TEST(FormEventTest, KeywordsAreByteExactAndNoneIsAnEvent) {
  const std::pair<const char*, int> cases[] = {
      {"CREATE", 0},   {"DELETE", 1},  {"UPDATE", 2},         {"IN_FOCUS", 3}, {"OUT_FOCUS", 4},
      {"CLICK", 5},    {"D_CLICK", 6}, {"CONTROL_UPDATE", 7}, {"NONE", 8},     {"click", -1},
      {"CLICK ", -1},  {"", -1},
  };
  for (const auto& [word, expected] : cases) {
    // The preset is no valid event, so for a refused word the same -1 shows both that parsing
    // failed and that the output was left alone.
    form_event_t event = static_cast<form_event_t>(-1);
    EXPECT_EQ(ParseFormEvent(word, event), expected >= 0) << word;
    EXPECT_EQ(static_cast<int>(event), expected) << word;
  }
}

TEST(FormItemTest, ANewItemHasTheSharedDefaults) {
  CFormItem item(nullptr, "Name", FORM_ITEM_ENTRY);
  // The word has one hexadecimal digit per edge: from the lowest up, top, bottom, left and right.
  // A 1 ties the edge to the container's top or left, a 2 to its bottom or right, and a 4 makes it
  // follow by ratio. By default all four edges hang on the top left.
  EXPECT_EQ(item.GetAttach(), 0x1111);
  EXPECT_EQ(item.GetText(), "Name");
  EXPECT_EQ(item.GetBg(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(item.GetFg(), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_TRUE(item.IsVisible() && item.IsEnabled() && item.IsTab());
  EXPECT_FALSE(item.HasBorder() || item.IsGroup() || item.IsAsRoot());
  EXPECT_EQ(item.GetFontFace(), "System");
  EXPECT_EQ(item.GetFontSize(), 10);
  // No font object exists until a font property is set, although a face and a size are already
  // reported.
  EXPECT_EQ(item.GetFont(), nullptr);
  // Left alone, an item is filled on UPDATE and written back on DELETE.
  EXPECT_EQ(item.GetToDXTrigger(), FORM_EVENT_UPDATE);
  EXPECT_EQ(item.GetFromDXTrigger(), FORM_EVENT_DELETE);
  EXPECT_FALSE(item.GetToDX().IsSet() || item.GetFromDX().IsSet());
  for (int event = 0; event <= FORM_EVENT_NONE; ++event) EXPECT_EQ(item.GetHandler(event), nullptr);
  // A sheet differs in two digits: its bottom edge follows the container's bottom and its right
  // edge the container's right.
  EXPECT_EQ(CFormItem(nullptr, "Page", FORM_ITEM_SHEET).GetAttach(), 0x2121);
}

TEST(FormItemTest, GeometryIsABoxRelativeToTheContainerExceptForASheet) {
  CFormItem item(nullptr, "Box", FORM_ITEM_BUTTON);
  item.SetGeometry(10, 20, 100, 30);
  CRect box;
  item.GetBox(&box);
  // Width and height become edges: 10 + 100 = 110 and 20 + 30 = 50.
  EXPECT_EQ(box, (CRect{10, 20, 110, 50}));
  // A script's numbers saturate rather than overflow.
  item.SetGeometry(2147483000, -5, 1000, -2147483647);
  item.GetBox(&box);
  // 2147483000 + 1000 would pass the largest 32-bit integer and stops at 2147483647. -5 -
  // 2147483647 would fall below the smallest and stops at -2147483648.
  EXPECT_EQ(box, (CRect{2147483000, -5, 2147483647, -2147483648}));
  // A null box is allowed, and the call has to return without writing.
  item.GetBox(nullptr);

  CFormItem sheet(nullptr, "Page", FORM_ITEM_SHEET);
  sheet.SetGeometry(10, 20, 100, 30);
  sheet.GetBox(&box);
  // The box still held the saturated values from above, so a sheet must write zeros and not merely
  // leave the box alone.
  EXPECT_EQ(box, CRect{});
}

TEST(FormItemTest, AttachReplacesOneEdgesNibbleWithItsOwnWords) {
  struct Case {
    const char* edge;
    const char* anchor;
    bool taken;
    attach_flags_t word;
  };
  // Each row starts again from 0x1111, so the digit that changes shows which edge was set. Top and
  // bottom edges refuse left and right as anchors, and left and right edges refuse the vertical
  // ones. A refusal leaves the word as it was. Words are matched with their case, so "Right" is no
  // edge.
  const Case cases[] = {
      {"top", "bottom", true, 0x1112},   {"top", "ratio", true, 0x1114},
      {"top", "top", true, 0x1111},      {"top", "right", false, 0x1111},
      {"bottom", "bottom", true, 0x1121}, {"bottom", "left", false, 0x1111},
      {"left", "right", true, 0x1211},   {"left", "ratio", true, 0x1411},
      {"left", "bottom", false, 0x1111}, {"right", "right", true, 0x2111},
      {"right", "ratio", true, 0x4111},  {"Right", "right", false, 0x1111},
      {"middle", "top", false, 0x1111},
  };
  for (const Case& c : cases) {
    CFormItem item(nullptr, "Box", FORM_ITEM_BUTTON);
    EXPECT_EQ(item.SetAttach(c.edge, c.anchor), c.taken) << c.edge << " " << c.anchor;
    EXPECT_EQ(item.GetAttach(), c.word) << c.edge << " " << c.anchor;
  }
  // One item takes three calls in a row, and each touches only its own digit: 0x1111 becomes
  // 0x2111, then 0x2141, and setting right back to left gives 0x1141.
  CFormItem item(nullptr, "Box", FORM_ITEM_BUTTON);
  ASSERT_TRUE(item.SetAttach("right", "right"));
  ASSERT_TRUE(item.SetAttach("bottom", "ratio"));
  ASSERT_TRUE(item.SetAttach("right", "left"));
  EXPECT_EQ(item.GetAttach(), 0x1141);
}

TEST(FormItemTest, HandlersAreReplacedForTheFiringEventsOnly) {
  CFormItem item(nullptr, "Go", FORM_ITEM_BUTTON);
  ASSERT_TRUE(item.SetHandler(FORM_EVENT_CLICK, "a := 1;"));
  ASSERT_TRUE(item.SetHandler(FORM_EVENT_CLICK, "a := 2;"));
  ASSERT_NE(item.GetHandler(FORM_EVENT_CLICK), nullptr);
  EXPECT_EQ(*item.GetHandler(FORM_EVENT_CLICK), "a := 2;");
  // Events that never fire are accepted but not stored, so the caller sees success and GetHandler
  // still returns null.
  EXPECT_TRUE(item.SetHandler(FORM_EVENT_NONE, "x;"));
  EXPECT_TRUE(item.SetHandler(-1, "x;"));
  EXPECT_EQ(item.GetHandler(FORM_EVENT_NONE), nullptr);
  EXPECT_EQ(item.GetHandler(FORM_EVENT_D_CLICK), nullptr);
}

TEST(FormItemTest, AFromDXSpecificationMakesTheItemWriteIntoTheObject) {
  CFormItem item(nullptr, "Name", FORM_ITEM_ENTRY);
  ASSERT_TRUE(item.SetToDX("Text", "name", nullptr, nullptr));
  // Showing a value does not make the item a root; only a specification for writing into the
  // object does, as the next check proves.
  EXPECT_FALSE(item.IsAsRoot());
  ASSERT_TRUE(item.SetFromDX("Text", "owner.name", "child", nullptr));
  EXPECT_TRUE(item.IsAsRoot());
  EXPECT_EQ(item.GetFromDX().objectPath, "owner.name");
  EXPECT_EQ(item.GetFromDX().collectionStep, "child");
  // The step is optional, and a null one is kept as no value. That keeps "use the object itself"
  // apart from any step name.
  EXPECT_FALSE(item.GetToDX().collectionStep.has_value());
  // A new specification replaces the whole old one.
  ASSERT_TRUE(item.SetFromDX("Text", "name", nullptr, nullptr));
  // The new specification came without a step, so "child" must not survive from the one before.
  EXPECT_FALSE(item.GetFromDX().collectionStep.has_value());
}

// --- The common properties ------------------------------------------------------------------

class FormItemPropertyTest : public ::testing::Test {
 protected:
  // The live controls have this view as their parent. It is shown so that a hidden parent cannot
  // decide what they report about their own visibility.
  FormItemPropertyTest() { view.visible = true; }

  FakeFormView view;
  FakeControl control{&view};
  CFormItem item{nullptr, "Field", FORM_ITEM_ENTRY};
  CFormNode node{&item, &control};
};

// The place decides the node that is passed: none for the definition, the control's node for a
// live case.
enum Where { kDefinition, kLive };
enum Access { kSet, kGet };

struct PropertyCase {
  const char* name;
  // A function rather than a value, so every case starts with a fresh one; a get overwrites what
  // it is given.
  std::function<CScriptValue()> value;
  // Attach is the property here that needs a second value: the edge comes first and its anchor
  // second.
  const char* second;  // a string value2, null for none
  Where where;
  Access access;
  // The result expected from Property itself. For a refused set, the read-back then shows the old
  // value.
  bool handled;
  // What the item, node or control (or, for a get, the value) holds afterwards.
  std::function<std::string(const CFormItem&, const CFormNode&, const FakeControl&,
                            const CScriptValue&)>
      readBack;
  std::string expected;
};

std::string Number(long long number) { return std::to_string(number); }

TEST_F(FormItemPropertyTest, CommonPropertiesOnTheDefinitionAndTheLiveControl) {
  using I = const CFormItem&;
  using N = const CFormNode&;
  using C = const FakeControl&;
  using V = const CScriptValue&;
  // These helpers return functions that build the value later, when the row is run. They capture
  // by copy, since their own parameters are gone by then.
  auto integer = [](std::int32_t n) { return [n] { return Integer(n); }; };
  auto string = [](const char* s) { return [s] { return Text(s); }; };
  auto none = [] { return CScriptValue(); };
  auto attach = [](I i, N, C, V) { return Number(i.GetAttach()); };
  // For a get, the answer lies in the value that was passed in. An untouched value is not an
  // integer and reads as empty text, which is what the refused gets expect.
  auto result = [](I, N, C, V v) {
    return v.Type() == SV_INTEGER ? Number(v.GetInteger()) : std::string(v.GetString());
  };
  // Some rows join several numbers into one string. A live Fg expects "255", "0" and "1": the node
  // has the new colour, the definition keeps its own, and the control was repainted once. The
  // refused live Group expects "0" and "8388609": neither the item nor the style changed. Flags
  // count any nonzero number as true, so Enable with -7 reads 1. A live Border is read as the
  // style bit itself, 8388608, and not as 1.
  const PropertyCase cases[] = {
      {"Fg", integer(0x123456), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.GetFg()); }, Number(0x123456)},
      {"Fg", string("red"), nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return Number(i.GetFg()); }, Number(0)},
      {"Bg", [] { return Real(1.0); }, nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return Number(i.GetBg()); }, Number(0xF0F0F0)},
      {"Fg", integer(0xFF), nullptr, kLive, kSet, true,
       [](I i, N n, C c, V) { return Number(n.GetFg()) + Number(i.GetFg()) + Number(c.repaints); },
       Number(0xFF) + Number(0) + Number(1)},
      {"Bg", none, nullptr, kLive, kGet, true, result, Number(0xF0F0F0)},
      {"Text", string("Name:"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return i.GetText(); }, "Name:"},
      {"Text", integer(1), nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return i.GetText(); }, "Field"},
      {"Text", string("typed"), nullptr, kLive, kSet, true,
       [](I i, N, C c, V) { return c.text + "/" + i.GetText(); }, "typed/Field"},
      {"Text", none, nullptr, kLive, kGet, true, result, "shown"},
      {"Visible", integer(0), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.IsVisible()); }, "0"},
      {"Visible", integer(0), nullptr, kLive, kSet, false,
       [](I, N, C c, V) { return Number(c.visible); }, "1"},
      {"Visible", none, nullptr, kLive, kGet, true, result, "1"},
      {"Enable", integer(-7), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.IsEnabled()); }, "1"},
      {"Enable", integer(0), nullptr, kLive, kSet, true,
       [](I, N, C c, V) { return Number(c.enabled); }, "0"},
      {"Enable", none, nullptr, kLive, kGet, true, result, "1"},
      {"Border", integer(5), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.HasBorder()); }, "1"},
      {"Border", integer(1), nullptr, kLive, kSet, true,
       [](I, N, C c, V) { return Number(c.style) + "/" + Number(c.frameRedraws); },
       "8388609/1"},
      {"Border", none, nullptr, kLive, kGet, true, result, "8388608"},
      {"Group", integer(1), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.IsGroup()); }, "1"},
      {"Group", integer(1), nullptr, kLive, kSet, false,
       [](I i, N, C c, V) { return Number(i.IsGroup()) + Number(c.style); }, "08388609"},
      {"Tab", integer(0), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.IsTab()); }, "0"},
      {"Tab", none, nullptr, kLive, kGet, false, result, ""},
      {"AsRoot", integer(2), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.IsAsRoot()); }, "1"},
      {"ToDX", string("CLICK"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.GetToDXTrigger()); }, "5"},
      {"ToDX", string("click"), nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return Number(i.GetToDXTrigger()); }, "2"},
      {"FromDX", string("NONE"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.GetFromDXTrigger()); }, "8"},
      {"Attach", string("top"), "right", kDefinition, kSet, false, attach, Number(0x1111)},
      {"Attach", string("right"), "ratio", kDefinition, kSet, true, attach, Number(0x4111)},
      {"Attach", string("bottom"), nullptr, kDefinition, kSet, false, attach, Number(0x1111)},
      {"AttachLeft", string("ratio"), nullptr, kDefinition, kSet, true, attach, Number(0x1411)},
      {"AttachLeft", string("top"), nullptr, kDefinition, kSet, false, attach, Number(0x1111)},
      {"AttachRight", string("right"), nullptr, kDefinition, kSet, true, attach, Number(0x2111)},
      {"AttachTop", string("bottom"), nullptr, kDefinition, kSet, true, attach, Number(0x1112)},
      {"AttachBottom", string("ratio"), nullptr, kDefinition, kSet, true, attach, Number(0x1141)},
      {"Font", string("Courier New"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return i.GetFontFace() + "/" + i.GetFont()->GetLogFont().lfFaceName; },
       "Courier New/Courier New"},
      {"FontSize", integer(12), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.GetFontSize()) + "/" + Number(i.GetFont() != nullptr); },
       "12/1"},
      {"FontSize", string("12"), nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return Number(i.GetFontSize()); }, "10"},
      {"OnClick", string("n := 1;"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return *i.GetHandler(FORM_EVENT_CLICK); }, "n := 1;"},
      {"OnDblClick", string("n := 2;"), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return *i.GetHandler(FORM_EVENT_D_CLICK); }, "n := 2;"},
      {"OnControlUpdate", string(""), nullptr, kDefinition, kSet, true,
       [](I i, N, C, V) { return Number(i.GetHandler(FORM_EVENT_CONTROL_UPDATE) != nullptr); },
       "1"},
      {"OnClick", string("n := 1;"), nullptr, kLive, kSet, false,
       [](I i, N, C, V) { return Number(i.GetHandler(FORM_EVENT_CLICK) != nullptr); }, "0"},
      {"onclick", string("n := 1;"), nullptr, kDefinition, kSet, false,
       [](I i, N, C, V) { return Number(i.GetHandler(FORM_EVENT_CLICK) != nullptr); }, "0"},
      // The definition is only ever set.
      {"Text", none, nullptr, kDefinition, kGet, false, result, ""},
      {"Colour", integer(1), nullptr, kDefinition, kSet, false, result, "1"},
  };
  for (const PropertyCase& c : cases) {
    const std::string label = std::string(c.name) + (c.where == kLive ? " live" : " definition") +
                              (c.access == kSet ? " set" : " get");
    // Each row gets its own item, control and node, so no row depends on one before it and every
    // definition starts from the defaults.
    CFormItem fresh(nullptr, "Field", FORM_ITEM_ENTRY);
    FakeControl liveControl(&view);
    liveControl.visible = true;
    liveControl.text = "shown";
    // The border bit, 8388608, is joined by one unrelated bit, giving 8388609. That extra bit
    // shows whether setting the border leaves the other styles alone.
    liveControl.style = WS_BORDER | 1;
    CFormNode liveNode(&fresh, &liveControl);
    CScriptValue value = c.value();
    CScriptValue second = Text(c.second != nullptr ? c.second : "");
    // The second value is passed only where the row names one. The Attach row without it therefore
    // tests a missing anchor, not an empty one.
    const bool handled = fresh.Property(c.name, value, c.second != nullptr ? &second : nullptr,
                                        c.where == kLive ? &liveNode : nullptr, c.access == kSet);
    EXPECT_EQ(handled, c.handled) << label;
    EXPECT_EQ(c.readBack(fresh, liveNode, liveControl, value), c.expected) << label;
  }
}

TEST_F(FormItemPropertyTest, ALiveSetWithoutAControlWindowIsNotHandled) {
  // A node can exist without a control, as when creating the window failed. Live properties must
  // then report failure instead of reaching through the null pointer, and this holds for Fg too,
  // although the node is what keeps the colour.
  CFormNode bare(&item, nullptr);
  CScriptValue value = Integer(0);
  EXPECT_FALSE(item.Property("Enable", value, nullptr, &bare, true));
  EXPECT_FALSE(item.Property("Fg", value, nullptr, &bare, true));
  EXPECT_FALSE(item.Property("Text", value, nullptr, &bare, false));
  // A null name is refused before it is compared, even on the definition.
  EXPECT_FALSE(item.Property(nullptr, value, nullptr, nullptr, true));
}

TEST_F(FormItemPropertyTest, FontsArePointFontsOfTheGivenSize) {
  CScriptValue face = Text("Liberation Sans");
  CScriptValue size = Integer(20);
  ASSERT_TRUE(item.Property("Font", face, nullptr, nullptr, true));
  // The face was set while the size was still 10. Changing the size must build the font again with
  // the face kept, which the two checks below compare.
  ASSERT_TRUE(item.Property("FontSize", size, nullptr, nullptr, true));
  CFont twenty;
  // CreatePointFont counts in tenths of a point, so 200 is 20 points. The height is compared with
  // a second font because it depends on the display's resolution.
  ASSERT_TRUE(twenty.CreatePointFont(200, "Liberation Sans"));
  EXPECT_EQ(item.GetFont()->GetLogFont().lfHeight, twenty.GetLogFont().lfHeight);
  EXPECT_STREQ(item.GetFont()->GetLogFont().lfFaceName, "Liberation Sans");
}

// --- The common styles ------------------------------------------------------------------------

TEST(FormItemStylesTest, LeafControlsTakeTabGroupBorderFontVisibilityAndEnabling) {
  struct Case {
    form_item_kind_t kind;
    const char* property;
    std::int32_t number;
    const char* text;
    std::uint32_t style;
    // Counts how often the frame was redrawn. Only the row with a border expects it, because the
    // other styles do not change the frame.
    int frameRedraws;
    // Tells whether a font was sent to the control. The default face and size send none, so the
    // control keeps the font it has.
    bool fontSent;
    bool visible;
    bool enabled;
  };
  // Tab stop and group go to the button and the entry but not to the static text or the bar, so
  // Group on a static leaves the style at 0. A border is taken by a static as well. Setting the
  // font to "System" only repeats the default and sends nothing, while another face or a size of
  // 12 does.
  const Case cases[] = {
      {FORM_ITEM_BUTTON, nullptr, 0, nullptr, WS_TABSTOP, 0, false, true, true},
      {FORM_ITEM_BUTTON, "Group", 1, nullptr, WS_TABSTOP | WS_GROUP, 0, false, true, true},
      {FORM_ITEM_ENTRY, "Tab", 0, nullptr, 0, 0, false, true, true},
      {FORM_ITEM_STATIC, "Group", 1, nullptr, 0, 0, false, true, true},
      {FORM_ITEM_BAR, nullptr, 0, nullptr, 0, 0, false, true, true},
      {FORM_ITEM_STATIC, "Border", 1, nullptr, WS_BORDER, 1, false, true, true},
      {FORM_ITEM_ENTRY, "FontSize", 12, nullptr, WS_TABSTOP, 0, true, true, true},
      {FORM_ITEM_ENTRY, "Font", 0, "System", WS_TABSTOP, 0, false, true, true},
      {FORM_ITEM_ENTRY, "Font", 0, "Arial", WS_TABSTOP, 0, true, true, true},
      {FORM_ITEM_ENTRY, "Visible", 0, nullptr, WS_TABSTOP, 0, false, false, true},
      {FORM_ITEM_ENTRY, "Enable", 0, nullptr, WS_TABSTOP, 0, false, true, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.property != nullptr ? c.property : "(defaults)";
    CFormItem item(nullptr, "Leaf", c.kind);
    // A row without a property checks the plain defaults.
    if (c.property != nullptr) {
      CScriptValue value;
      // Text takes precedence; the number is used only when the row has no text, which is why the
      // font rows carry an unused 0.
      if (c.text != nullptr) {
        value.SetString(c.text);
      } else {
        value.SetInteger(c.number);
      }
      ASSERT_TRUE(item.Property(c.property, value, nullptr, nullptr, true)) << label;
    }
    FakeControl control;
    // The control starts in the opposite state, so the expected one can only come from
    // ApplyCommonStyles, whether it has to enable or to disable.
    control.enabled = !c.enabled;
    item.ApplyCommonStyles(control);
    EXPECT_EQ(control.style, c.style) << label;
    EXPECT_EQ(control.frameRedraws, c.frameRedraws) << label;
    EXPECT_EQ(control.font.has_value(), c.fontSent) << label;
    EXPECT_EQ(control.visible, c.visible) << label;
    EXPECT_EQ(control.enabled, c.enabled) << label;
  }
}

}  // namespace
}  // namespace zarn
