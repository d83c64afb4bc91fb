// Form containers and the form window: the child list and its searches, the windows and nodes
// an open form is built of with their ids, the window flags, styles and frame properties, the
// frame's placement, and the container operations of the definitions reached from a script's
// definition calls.
#include "forms/FormContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormFakes.h"
#include "forms/FormDefinitions.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinition.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

using testing::FakeControl;
using testing::FakeFormView;
using testing::FakeTabControl;

// A leaf that makes a fake control, as the leaf kinds make theirs: at its box moved by the
// container's origin, with the id it was given.
class FakeLeaf final : public CFormItem {
 public:
  // The kind defaults to a button; the search tests pass FORM_ITEM_ENTRY to make leaves that
  // HasEntry recognises.
  FakeLeaf(std::string name, form_item_kind_t kind = FORM_ITEM_BUTTON)
      : CFormItem(nullptr, std::move(name), kind) {}
  // The item's box is relative to its container, so both corners are shifted by `origin`: a box of
  // 5,5 to 35,15 in a container at 50,60 becomes 55,65 to 85,75. The control is returned as a raw
  // pointer that the caller takes over.
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override {
    CRect box;
    GetBox(&box);
    return new FakeControl(&view,
                           {box.left + origin.x, box.top + origin.y, box.right + origin.x,
                            box.bottom + origin.y},
                           id);
  }
};

// Builds the item through a base-class pointer because AddChild takes one by reference. The typed
// reference is taken before that call, since the container may empty the pointer. It stays valid
// as long as the container keeps the child.
template <class Item, class... Args>
Item& Add(CFormContainer& container, Args&&... args) {
  std::unique_ptr<CFormItem> item = std::make_unique<Item>(std::forward<Args>(args)...);
  Item& added = static_cast<Item&>(*item);
  EXPECT_TRUE(container.AddChild(item));
  return added;
}

CFormSheet& AddSheet(CFormContainer& canvas, const char* name) {
  return Add<CFormSheet>(canvas, nullptr, name);
}

// Visibility is settled when a child is added: a canvas shows its first sheet and hides later
// ones, and a hidden container passes its state on.
TEST(FormContainerTest, SheetsAfterTheFirstAndChildrenOfAHiddenContainerStartHidden) {
  CFormWindow form(nullptr, "Form");
  auto& canvas = Add<CFormCanvas>(form, nullptr, "Tabs");
  CFormSheet* sheets[] = {&AddSheet(canvas, "One"), &AddSheet(canvas, "Two"),
                          &AddSheet(canvas, "Three")};
  EXPECT_TRUE(sheets[0]->IsVisible());
  EXPECT_FALSE(sheets[1]->IsVisible());
  EXPECT_FALSE(sheets[2]->IsVisible());
  EXPECT_EQ(canvas.GetSheetCount(), 3);
  EXPECT_EQ(sheets[1]->GetAttach(), kSheetAttach);

  auto& hidden = Add<CFormCanvas>(form, nullptr, "Hidden");
  // The canvas is hidden before it gets children, because the state under test is the one a child
  // receives on being added.
  hidden.SetVisible(false);
  EXPECT_FALSE(Add<FakeLeaf>(hidden, "Inside").IsVisible());
  // The first sheet takes its canvas's Visible.
  EXPECT_FALSE(AddSheet(hidden, "Page").IsVisible());
  // The canvas holds a leaf and a sheet, and only the sheet counts.
  EXPECT_EQ(hidden.GetSheetCount(), 1);
}

TEST(FormContainerTest, SearchesGoDepthFirstInListOrder) {
  CFormWindow form(nullptr, "Form");
  auto& first = Add<FakeLeaf>(form, "First");
  auto& canvas = Add<CFormCanvas>(form, nullptr, "Tabs");
  auto& sheet = AddSheet(canvas, "Page");
  auto& deep = Add<FakeLeaf>(sheet, "Deep", FORM_ITEM_ENTRY);
  auto& last = Add<FakeLeaf>(form, "Last", FORM_ITEM_ENTRY);
  // Never added to a container, so it serves as the item that no search may find.
  FakeLeaf stranger("Stranger");

  // The five are First, Tabs, Page, Deep and Last. A container does not count itself, and Contains
  // likewise answers false for the form asked about itself.
  EXPECT_EQ(form.CountDescendants(), 5);
  EXPECT_EQ(canvas.CountDescendants(), 2);
  EXPECT_TRUE(form.Contains(&deep) && form.Contains(&canvas) && form.Contains(&last));
  EXPECT_FALSE(form.Contains(&stranger) || form.Contains(&form) || sheet.Contains(&first));

  // The running index counts the items passed over before the match.
  const std::pair<const char*, CFormItem*> names[] = {
      {"First", &first}, {"Tabs", &canvas}, {"Page", &sheet}, {"Deep", &deep},
      {"Last", &last},   {"deep", nullptr}, {"Form", nullptr},
  };
  // The rows stand in depth-first order, so the expected index rises by one with each match: First
  // 0, Tabs 1, Page 2, Deep 3, Last 4. The two misses do not advance it: "deep" differs in case,
  // and "Form" is the container being searched.
  int expectedIndex = 0;
  for (const auto& [name, item] : names) {
    int index = 0;
    EXPECT_EQ(form.FindByName(name, &index), item) << name;
    if (item != nullptr) {
      EXPECT_EQ(index, expectedIndex++) << name;
    }
  }
  EXPECT_EQ(form.FindByName("Deep"), &deep);

  EXPECT_TRUE(form.HasEntry());
  // HasEntry does not look through a sheet: the entry Deep lies below Tabs, yet only Page reports
  // it. The form's own answer comes from Last.
  EXPECT_FALSE(canvas.HasEntry());
  EXPECT_TRUE(sheet.HasEntry());
  // Removes Page together with Deep, so 5 items become 3. The references `sheet` and `deep` must
  // not be used after this line.
  canvas.DeleteChildren();
  EXPECT_EQ(form.CountDescendants(), 3);
  EXPECT_EQ(canvas.GetSheetCount(), 0);
  // With the count back at zero, the next sheet is a first sheet again and starts visible.
  EXPECT_TRUE(AddSheet(canvas, "Again").IsVisible());
}

// A form of three leaves, a plain canvas at 50,60 holding a leaf, and a tabbed canvas at
// 100,100 with three sheets, of which the first holds a leaf.
struct BuiltForm {
  // SetGeometry takes a position and a size, so 10,10,20,20 means the rectangle 10,10 to 30,30.
  // The three sheets get a small box, an empty box and none at all, and the expected windows are
  // the same for all three.
  BuiltForm() {
    for (const char* name : {"A", "B", "C"}) Add<FakeLeaf>(form, name).SetGeometry(10, 10, 20, 20);
    plain = &Add<CFormCanvas>(form, nullptr, "Plain");
    plain->SetGeometry(50, 60, 100, 80);
    Add<FakeLeaf>(*plain, "InPlain").SetGeometry(5, 5, 30, 10);
    tabs = &Add<CFormCanvas>(form, nullptr, "Tabs");
    tabs->SetGeometry(100, 100, 200, 100);
    CFormSheet& first = AddSheet(*tabs, "One");
    first.SetGeometry(1, 2, 3, 4);
    Add<FakeLeaf>(first, "OnSheet").SetGeometry(10, 30, 50, 20);
    AddSheet(*tabs, "Two").SetGeometry(0, 0, 0, 0);
    AddSheet(*tabs, "Three");
  }
  // CreateWindows advances `counter` by reference and hands over the node tree through `node`,
  // also when it fails. `root` therefore takes ownership before the result is returned.
  bool Build() {
    int counter = kFirstFormControlId;
    CFormContainerNode* node = nullptr;
    const bool built = form.CreateWindows(view, counter, {}, node);
    root.reset(node);
    last = counter;
    return built;
  }

  CFormWindow form{nullptr, "Form"};
  CFormCanvas* plain = nullptr;
  CFormCanvas* tabs = nullptr;
  FakeFormView view;
  // Declared after `form` and `view` so that it is destroyed first, while the items and the view
  // its nodes point to still exist.
  std::unique_ptr<CFormContainerNode> root;
  int last = 0;
};

TEST(FormBuildTest, IdsRunDepthFirstWithTheContainersBlocksAndPositionsFollowTheContainers) {
  BuiltForm built;
  ASSERT_TRUE(built.Build());
  ASSERT_NE(built.root, nullptr);
  // The root node stands for the form itself and uses the view that was passed in; no window is
  // made for it.
  EXPECT_EQ(built.root->GetControl(), &built.view);
  EXPECT_EQ(built.root->GetItem(), &built.form);

  struct Expected {
    const char* name;
    int id;
    CRect rect;
  };
  // Each item takes the next counter value in depth-first order. Canvases and sheets add a fixed
  // offset to theirs, 6144 for the canvas with sheets and 7168 for the others, without moving the
  // counter: Plain uses 0xC004 plus 7168, and InPlain simply follows with 0xC005. OnSheet's box of
  // 10,30 to 60,50 is shifted by the canvas corner 100,100 to 110,130 and 160,150.
  const Expected cases[] = {
      {"A", 0xC001, {10, 10, 30, 30}},
      {"B", 0xC002, {10, 10, 30, 30}},
      {"C", 0xC003, {10, 10, 30, 30}},
      {"Plain", 0xC004 + 7168, {50, 60, 150, 140}},
      {"InPlain", 0xC005, {55, 65, 85, 75}},
      {"Tabs", 0xC006 + 6144, {100, 100, 300, 200}},
      // A sheet's window has no size and lies at its canvas's corner, which places its
      // children.
      {"One", 0xC007 + 7168, {100, 100, 100, 100}},
      {"OnSheet", 0xC008, {110, 130, 160, 150}},
      {"Two", 0xC009 + 7168, {100, 100, 100, 100}},
      {"Three", 0xC00A + 7168, {100, 100, 100, 100}},
  };
  for (const Expected& c : cases) {
    CFormNode* node = built.root->FindByName(c.name);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->GetControlId(), c.id) << c.name;
    EXPECT_EQ(node->GetControl()->GetWindowRect(), c.rect) << c.name;
    // The lookup by id must lead to the same node as the lookup by name, offset included.
    EXPECT_EQ(built.root->FindById(c.id), node) << c.name;
  }
  // Ten items used 0xC001 to 0xC00A, and the counter is left at the next free value.
  EXPECT_EQ(built.last, 0xC00B);
  // The searches by name leave out the root, while FindNode, checked at the end, does accept the
  // root itself.
  EXPECT_EQ(built.root->FindByName("Form"), nullptr);
  EXPECT_EQ(built.root->FindById(0xC000), nullptr);

  // The cast proves that a canvas with sheets gets a tab control. The results of FindByName can be
  // used unchecked from here on because the loop above ended the test if a name was absent.
  auto* tabs = dynamic_cast<FakeTabControl*>(built.root->FindByName("Tabs")->GetControl());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabs, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_TRUE(tabs->visible);
  auto* plain = static_cast<FakeControl*>(built.root->FindByName("Plain")->GetControl());
  EXPECT_EQ(plain->text, "Plain");
  EXPECT_TRUE(plain->visible);
  // A plain canvas's window is shown but disabled, and its text is the item's name.
  EXPECT_FALSE(plain->enabled);
  // The tree mirrors the items: the sheet's leaf hangs below the sheet below the canvas.
  CFormNode* onSheet = built.root->FindByName("OnSheet");
  EXPECT_EQ(onSheet->GetParent(), built.root->FindByName("One"));
  EXPECT_EQ(onSheet->GetParent()->GetParent(), built.root->FindByName("Tabs"));
  EXPECT_EQ(built.root->FindNode(onSheet), onSheet);
  EXPECT_EQ(built.root->FindNode(built.root.get()), built.root.get());
}

TEST(FormBuildTest, AWindowThatCannotBeMadeEndsTheBuildAndTheRootHoldsWhatWasBuilt) {
  // The number is how many windows succeed before one fails; with 0 the very first leaf fails and
  // there is still a root node to delete.
  for (int windows : {0, 1, 2}) {
    BuiltForm built;
    built.view.failAfter = windows;
    EXPECT_FALSE(built.Build()) << windows;
    ASSERT_NE(built.root, nullptr) << windows;
    EXPECT_EQ(built.view.made.size(), static_cast<std::size_t>(windows));
    // Deleting the root deletes every window made (the sanitizer run sees any left).
  }
}

TEST(FormWindowTest, StylesFollowTheFlags) {
  struct Case {
    const char* flag;
    std::uint32_t style;
    std::uint32_t exStyle;
  };
  // Some flags bring others along. SysMenu is Caption's 0xC00000 plus 0x80000, MinMax adds 0x30000
  // to that, and Help takes SysMenu's style and sets 0x400 in the extended style.
  const Case cases[] = {
      {nullptr, 0, 0},
      {"Resize", 0x40000, 0},
      {"Caption", 0xC00000, 0},
      {"SysMenu", 0xC80000, 0},
      {"MinMax", 0xCB0000, 0},
      {"Help", 0xC80000, 0x400},
      {"Top", 0, 8},
      {"Border", 0x800000, 0},
  };
  for (const Case& c : cases) {
    CFormWindow form(nullptr, "Form");
    CScriptValue on;
    // A value other than 1 also turns a flag on.
    on.SetInteger(2);
    if (c.flag != nullptr) {
      EXPECT_TRUE(form.Property(c.flag, on, nullptr, nullptr, true));
    }
    // Both start at 1 to show that GetStyles assigns the whole value: the row without a flag must
    // come back as 0, not 1.
    std::uint32_t style = 1;
    std::uint32_t exStyle = 1;
    form.GetStyles(style, exStyle);
    EXPECT_EQ(style, c.style) << (c.flag != nullptr ? c.flag : "none");
    EXPECT_EQ(exStyle, c.exStyle) << (c.flag != nullptr ? c.flag : "none");
  }
  CFormWindow form(nullptr, "Form");
  CScriptValue number;
  number.SetInteger(300);
  // The client size is the frame's only; a flag takes only an INTEGER.
  EXPECT_FALSE(form.Property("Height", number, nullptr, nullptr, true));
  EXPECT_FALSE(form.Property("Width", number, nullptr, nullptr, true));
  CScriptValue text;
  text.SetString("1");
  EXPECT_FALSE(form.Property("MinMax", text, nullptr, nullptr, true));
  EXPECT_FALSE(form.IsMinMax());
  EXPECT_TRUE(form.Property("Text", text, nullptr, nullptr, true));
  EXPECT_EQ(form.GetText(), "1");
}

// A live form: the view inside a frame whose edges take 8 x 30 pixels.
struct LiveForm {
  // The outer frame is 408 x 330; taking off the edges leaves a client area of 400 x 300.
  LiveForm() {
    frame.edges = {8, 30};
    frame.rect = {10, 10, 418, 340};
  }
  // Passing the node is what makes the access live: the form then works on the windows behind the
  // node instead of its definition. False as the last argument reads, true writes.
  std::int32_t Get(const char* name) {
    CScriptValue value;
    EXPECT_TRUE(form.Property(name, value, nullptr, &node, false)) << name;
    return value.GetInteger();
  }
  void Set(const char* name, std::int32_t number) {
    CScriptValue value;
    value.SetInteger(number);
    EXPECT_TRUE(form.Property(name, value, nullptr, &node, true)) << name;
  }

  CFormWindow form{nullptr, "Form"};
  FakeControl frame;
  FakeFormView view{&frame};
  // Each member points to ones declared above it: the view to its frame, the node to the form and
  // the view. Keep this order.
  CFormContainerNode node{&form, &view};
};

TEST(FormWindowTest, LiveStylesReadBackTheirBitsAndMinMaxReadsOneOrZero) {
  // `on` is what the property reads back after being set, and the later pairs are the frame's
  // styles after switching on and then off.
  struct Case {
    const char* name;
    std::int32_t on;
    std::uint32_t styleAfterOn;
    std::uint32_t exAfterOn;
    std::uint32_t styleAfterOff;
    std::uint32_t exAfterOff;
  };
  // Switching off removes only the flag's own bits. SysMenu leaves Caption's 0xC00000 behind, and
  // MinMax and Help leave 0xC80000, although switching them on had added those bits.
  const Case cases[] = {
      {"Resize", 0x40000, 0x40000, 0, 0, 0},
      {"Caption", 0xC00000, 0xC00000, 0, 0, 0},
      {"SysMenu", 0x80000, 0xC80000, 0, 0xC00000, 0},
      {"MinMax", 1, 0xCB0000, 0, 0xC80000, 0},
      {"Help", 0x400, 0xC80000, 0x400, 0xC80000, 0},
      {"Top", 8, 0, 8, 0, 0},
  };
  for (const Case& c : cases) {
    LiveForm live;
    EXPECT_EQ(live.Get(c.name), 0) << c.name;
    // The 5 is not stored: a read returns the style bit that is set, or 1 for MinMax.
    live.Set(c.name, 5);
    EXPECT_EQ(live.Get(c.name), c.on) << c.name;
    EXPECT_EQ(live.frame.style, c.styleAfterOn) << c.name;
    EXPECT_EQ(live.frame.exStyle, c.exAfterOn) << c.name;
    live.Set(c.name, 0);
    EXPECT_EQ(live.Get(c.name), 0) << c.name;
    EXPECT_EQ(live.frame.style, c.styleAfterOff) << c.name;
    EXPECT_EQ(live.frame.exStyle, c.exAfterOff) << c.name;
    // Two changes were made, and each has to make the frame redraw.
    EXPECT_GE(live.frame.frameRedraws, 2) << c.name;
  }
}

TEST(FormWindowTest, LiveSizesVisibilityAndTitleAreTheFrames) {
  LiveForm live;
  EXPECT_EQ(live.Get("Width"), 400);
  EXPECT_EQ(live.Get("Height"), 300);
  live.Set("Height", 200);
  live.Set("Width", 250);
  // The property sets the client size and the edges are added: the right side is 10 + 250 + 8 =
  // 268, the bottom 10 + 200 + 30 = 240. The top left corner stays.
  EXPECT_EQ(live.frame.rect, (CRect{10, 10, 268, 240}));
  EXPECT_EQ(live.Get("Height"), 200);
  live.Set("Visible", 1);
  EXPECT_TRUE(live.frame.visible);
  EXPECT_EQ(live.Get("Visible"), 1);
  // Visible acts on the frame alone, whereas Enable further down acts on the view alone.
  EXPECT_FALSE(live.view.visible);
  CScriptValue title;
  title.SetString("Parts");
  EXPECT_TRUE(live.form.Property("Text", title, nullptr, &live.node, true));
  EXPECT_EQ(live.frame.text, "Parts");
  // The common names stay the view's.
  live.Set("Enable", 0);
  EXPECT_FALSE(live.view.enabled);
  EXPECT_TRUE(live.frame.enabled);
  // A view without a frame has none of the frame's properties.
  FakeFormView bare;
  // The same form is paired with a second node, so the refusal comes from the view without a frame
  // and not from the form.
  CFormContainerNode bareNode(&live.form, &bare);
  CScriptValue value;
  EXPECT_FALSE(live.form.Property("Height", value, nullptr, &bareNode, false));
}

TEST(FormWindowTest, AFrameIsPlacedAtItsBoxOrCentredAndKeptOnTheScreen) {
  // `mdi` is the area a frame is centred in, and `screenHeight` limits how far down its bottom
  // edge may reach.
  struct Case {
    const char* label;
    CRect box;
    CRect mdi;
    int screenHeight;
    CRect placed;
  };
  // In the first row the area's centre is 500,400, so a 400 x 300 frame starts at 300,250.
  // Centring 600 wide in 0 to 400 would start at -100 and is moved to 0. In the row moved up,
  // centring gives 600 to 900, which passes the screen height of 800 and becomes 500 to 800. A box
  // without a size gets 400 x 300 and is centred, so the last row's position 10,10 is not used.
  const Case cases[] = {
      {"at 0,0: centred", {0, 0, 400, 300}, {0, 50, 1000, 750}, 800, {300, 250, 700, 550}},
      {"placed", {10, 10, 410, 310}, {0, 50, 1000, 750}, 800, {10, 10, 410, 310}},
      {"left kept on the screen", {0, 0, 600, 100}, {0, 0, 400, 400}, 800, {0, 150, 600, 250}},
      {"top kept on the screen", {0, 0, 100, 900}, {0, 0, 400, 400}, 2000, {150, 0, 250, 900}},
      {"bottom moved up", {0, 0, 100, 300}, {0, 500, 400, 1000}, 800, {150, 500, 250, 800}},
      {"no size: the default", {}, {0, 50, 1000, 750}, 800, {300, 250, 700, 550}},
      {"a position, no size", {10, 10, 10, 10}, {100, 100, 101, 101}, 800, {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    CFormWindow form(nullptr, "Form");
    form.SetGeometry(c.box.left, c.box.top, c.box.Width(), c.box.Height());
    EXPECT_EQ(form.PlaceFrame(c.mdi, c.screenHeight), c.placed) << c.label;
  }
}

TEST(FormWindowTest, WithoutAFrameFactoryNoFormOpens) {
  // A precondition: with a factory registered, the null results below would prove nothing.
  ASSERT_EQ(FormFrameFactory(), nullptr);
  CFormWindow form(nullptr, "Form");
  FakeControl parent;
  EXPECT_EQ(form.CreateFrame(nullptr, false), nullptr);
  EXPECT_EQ(form.CreateAsChild(nullptr, {0, 0, 10, 10}, parent), nullptr);
}

// The definition operations with the forms layer's own definitions registered.
class FormDefinitionsTest : public ::testing::Test {
 protected:
  // SetFormDefinitions returns the earlier setting, which the destructor restores so that other
  // tests are not affected.
  FormDefinitionsTest() : previous_(SetFormDefinitions(&FormItemDefinitions())) {}
  ~FormDefinitionsTest() override { SetFormDefinitions(previous_); }

  CScriptInterpreter interpreter;
  // The registry, model and definition each refer to members declared above them, so the
  // declaration order matters.
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModelDefinition definition{model};

 private:
  IFormDefinitions* previous_;
};

TEST_F(FormDefinitionsTest, FormsAndContainersAreMadeAndFoundThroughTheDefinitions) {
  CObject* object = nullptr;
  ASSERT_EQ(definition.CreateForm("Entry", nullptr, object), ERR_NONE);
  // The call hands back a plain CObject, and the cast checks that a form window was really made.
  auto* form = dynamic_cast<CFormWindow*>(object);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetOwner(), &model);
  CObject* canvas = nullptr;
  CObject* sheet = nullptr;
  CObject* second = nullptr;
  // A null parent name puts the item directly on the form; the sheets name "Tabs" as theirs. Every
  // item is created through the form, whatever its depth.
  ASSERT_EQ(definition.CreateFormItem(form, "Tabs", "CANVAS", nullptr, canvas), ERR_NONE);
  ASSERT_EQ(definition.CreateFormItem(form, "One", "SHEET", "Tabs", sheet), ERR_NONE);
  ASSERT_EQ(definition.CreateFormItem(form, "Two", "SHEET", "Tabs", second), ERR_NONE);
  EXPECT_NE(dynamic_cast<CFormSheet*>(sheet), nullptr);
  EXPECT_FALSE(static_cast<CFormItem*>(second)->IsVisible());
  // The sheet lies two levels down, so the form is found by way of its canvas.
  EXPECT_EQ(definition.FindFormOfItem(sheet), form);
  EXPECT_EQ(form->CountDescendants(), 3);

  CObject* refused = reinterpret_cast<CObject*>(1);
  // A sheet needs a canvas as its parent, so the form itself is refused. The next call fails
  // because the name "Tabs" is already taken in this form.
  EXPECT_EQ(definition.CreateFormItem(form, "Page", "SHEET", nullptr, refused),
            ERR_INVALID_PARENT_ITEM);
  EXPECT_EQ(definition.CreateFormItem(form, "Tabs", "CANVAS", nullptr, refused),
            ERR_ITEM_NAME_EXISTS);
  // A leaf under a sheet counts among the form's descendants.
  CObject* grid = nullptr;
  EXPECT_EQ(definition.CreateFormItem(form, "Name", "GRID", "One", grid), ERR_NONE);
  EXPECT_TRUE(FormItemDefinitions().ContainsItem(*sheet, grid));
  // Three items plus the grid make 4, which also shows that the two refused calls added nothing.
  EXPECT_EQ(form->CountDescendants(), 4);

  CScriptValue on;
  on.SetInteger(1);
  EXPECT_EQ(definition.FormProperty(form, "MinMax", on, nullptr), ERR_NONE);
  EXPECT_TRUE(form->IsMinMax());
  // No live frame exists here, so Height is refused as a property; the size goes in through
  // SetFormGeometry.
  EXPECT_EQ(definition.FormProperty(form, "Height", on, nullptr), ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(definition.SetFormGeometry(form, 0, 0, 400, 300), ERR_NONE);
  // Text wants a string, and the INTEGER is reported as a wrong value.
  EXPECT_EQ(definition.ItemProperty(canvas, "Text", on, nullptr), ERR_INVALID_PROPERTY_VALUE);
}

}  // namespace
}  // namespace zarn
