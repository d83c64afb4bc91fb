// The run-time form tree: re-layout by the attachment words, directly under the form window and
// inside canvases and sheets, sheets shown and selected, and the read-only state applied.
#include "forms/FormNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FormFakes.h"
#include "forms/FormItem.h"

namespace zarn {
namespace {

using testing::FakeControl;
using testing::FakeFormView;

// An item with its box and attachment word, its control at rect inside the form view.
struct Placed {
  // Each case gives one hex word, which is split into nibbles and fed through SetAttach by name.
  // For 0x2121 the calls tie top to top, bottom to bottom, left to left and right to right.
  Placed(form_item_kind_t kind, CRect box, attach_flags_t attach, CRect rect)
      : item(nullptr, "Item", kind), control(&view, rect) {
    // The box holds edges but SetGeometry takes position and size, so {10, 10, 110, 40} goes in as
    // 10, 10, 100, 30.
    item.SetGeometry(box.left, box.top, box.Width(), box.Height());
    struct Edge {
      const char* name;
      int shift;
      const char* nearWord;
      const char* farWord;
    };
    // The near side is the top or left one even for the bottom and right edges: a right edge tied
    // to "left" stays put when the container widens.
    const Edge edges[] = {{"top", 0, "top", "bottom"},
                          {"bottom", 4, "top", "bottom"},
                          {"left", 8, "left", "right"},
                          {"right", 12, "left", "right"}};
    for (const Edge& edge : edges) {
      const int nibble = (attach >> edge.shift) & 0xF;
      // A nibble that is neither ratio nor far falls back to the near word; the comparison after
      // the loop catches a word that does not survive the round trip.
      const char* anchor = nibble == ATTACH_RATIO ? "ratio"
                           : nibble == ATTACH_FAR ? edge.farWord
                                                  : edge.nearWord;
      EXPECT_TRUE(item.SetAttach(edge.name, anchor));
    }
    EXPECT_EQ(item.GetAttach(), attach);
  }
  CFormItem item;
  // Must stay above control, which is built with its address: members are built in declaration
  // order.
  FakeFormView view;
  FakeControl control;
};

TEST(FormRelayoutTest, EdgesFollowTheirNibblesDirectlyUnderTheFormWindow) {
  struct Case {
    const char* label;
    form_item_kind_t kind;
    CRect box;
    attach_flags_t attach;
    // Kept apart from box so that the first row can show a control staying at 12, 13 and not being
    // pulled back to its designed 10, 10.
    CRect current;
    int designWidth, designHeight;
    // The container's size going in; sizeAfter is what the same variable holds on return. A button
    // leaves it alone, while a canvas replaces it with its own size: {10, 10, 210, 90} gives 200 x
    // 80.
    CSize size;
    CRect moved;
    CSize sizeAfter;
  };
  // A far edge moves by the container's growth: 400 to 500 takes right 110 to 210. A ratio edge is
  // scaled: 100 x 600 / 400 is 150. With a design size of 0 a ratio edge keeps its place, as there
  // is nothing to divide by, but a far edge still gets the whole difference, 50 + 600 = 650.
  const Case cases[] = {
      {"near never moves", FORM_ITEM_BUTTON, {10, 10, 110, 40}, 0x1111, {12, 13, 14, 15},
       400, 300, {0, 0}, {12, 13, 14, 15}, {0, 0}},
      {"far right and bottom", FORM_ITEM_BUTTON, {10, 10, 110, 40}, 0x2121, {10, 10, 110, 40},
       400, 300, {500, 350}, {10, 10, 210, 90}, {500, 350}},
      {"ratio left", FORM_ITEM_BUTTON, {100, 10, 150, 40}, 0x1411, {100, 10, 150, 40},
       400, 300, {600, 300}, {150, 10, 150, 40}, {600, 300}},
      // Truncated, not rounded: 2/3 x 100 is 66.
      {"ratio truncates", FORM_ITEM_BUTTON, {0, 1, 50, 2}, 0x1144, {0, 1, 50, 2},
       50, 3, {50, 100}, {0, 33, 50, 66}, {50, 100}},
      {"ratio over no design size", FORM_ITEM_BUTTON, {100, 10, 150, 40}, 0x4444,
       {100, 10, 150, 40}, 0, 0, {600, 300}, {100, 10, 150, 40}, {600, 300}},
      {"far over no design size", FORM_ITEM_BUTTON, {0, 0, 50, 20}, 0x2111, {0, 0, 50, 20},
       0, 0, {600, 300}, {0, 0, 650, 20}, {600, 300}},
      {"a container gives its new size", FORM_ITEM_CANVAS, {10, 10, 110, 40}, 0x2121,
       {10, 10, 110, 40}, 400, 300, {500, 350}, {10, 10, 210, 90}, {200, 80}},
      {"a near container gives its size", FORM_ITEM_CANVAS, {10, 10, 110, 40}, 0x1111,
       {10, 10, 70, 30}, 400, 300, {500, 350}, {10, 10, 70, 30}, {60, 20}},
  };
  for (const Case& c : cases) {
    Placed placed(c.kind, c.box, c.attach, c.current);
    CFormNode node(&placed.item, &placed.control);
    CSize size = c.size;
    node.Relayout(c.designWidth, c.designHeight, size);
    EXPECT_EQ(placed.control.rect, c.moved) << c.label;
    EXPECT_EQ(size, c.sizeAfter) << c.label;
    // The default word must not touch the window at all. Another word costs one move for all four
    // edges together, even where the rect comes out unchanged.
    EXPECT_EQ(placed.control.moves, c.attach == kDefaultAttach ? 0 : 1) << c.label;
  }
}

// The node is given the inner view, yet the frame around it takes the item's place in the form.
// The frame's right edge goes from 110 to 210, and the view gets the client width, 200 - 4 = 196.
TEST(FormRelayoutTest, AGridMovesItsFrameAndFillsItsClientArea) {
  FakeFormView view;
  FakeControl frame(&view, {10, 10, 110, 60});
  frame.edges = {4, 4};
  FakeControl grid(&frame, {0, 0, 96, 46});
  CFormItem item(nullptr, "Grid", FORM_ITEM_GRID);
  item.SetGeometry(10, 10, 100, 50);
  ASSERT_TRUE(item.SetAttach("right", "right"));
  CFormNode node(&item, &grid);
  CSize size{500, 300};
  node.Relayout(400, 300, size);
  EXPECT_EQ(frame.rect, (CRect{10, 10, 210, 60}));
  EXPECT_EQ(frame.moves, 0);
  EXPECT_EQ(grid.rect, (CRect{0, 0, 196, 46}));
  // Hiding has to reach the frame too, or its border would stay on the form.
  node.Show(false);
  EXPECT_FALSE(frame.visible);
}

// A form of 400 x 300 with a canvas at 100,100 of 200 x 100 that follows the far sides; in it
// a control attached right-far, and a tabbed canvas whose sheet holds one too.
struct NestedForm {
  // Items are placed relative to their container, while the fake controls all hold view
  // coordinates: the button at 10, 10 in a canvas at 100, 100 has its control at 110, 110. The
  // sheet gets no geometry of its own.
  NestedForm() {
    canvas.SetGeometry(100, 100, 200, 100);
    EXPECT_TRUE(canvas.SetAttach("right", "right") && canvas.SetAttach("bottom", "bottom"));
    inCanvas.SetGeometry(10, 10, 50, 30);
    EXPECT_TRUE(inCanvas.SetAttach("right", "right"));
    tabs.SetGeometry(0, 0, 100, 50);
    onSheet.SetGeometry(10, 30, 50, 10);
    EXPECT_TRUE(onSheet.SetAttach("right", "right"));
    Add(root, canvas, canvasWindow);
    // Add appends container nodes to the list, so back() is the one just made and must be read
    // before another container is added.
    CFormContainerNode* canvasNode = containers.back();
    Add(*canvasNode, inCanvas, inCanvasControl);
    Add(root, tabs, tabsWindow);
    CFormContainerNode* tabsNode = containers.back();
    Add(*tabsNode, sheet, sheetWindow);
    Add(*containers.back(), onSheet, onSheetControl);
  }
  void Add(CFormContainerNode& parent, CFormItem& item, FakeControl& control) {
    std::unique_ptr<CFormNode> node;
    if (IsFormContainerKind(item.GetKind())) {
      auto container = std::make_unique<CFormContainerNode>(&item, &control);
      // Noted before ownership passes on; the node keeps its address when the tree takes it.
      containers.push_back(container.get());
      node = std::move(container);
    } else {
      node = std::make_unique<CFormNode>(&item, &control);
    }
    EXPECT_TRUE(parent.AddChild(node));
  }

  CFormItem window{nullptr, "Form", FORM_ITEM_WINDOW};
  CFormItem canvas{nullptr, "Canvas", FORM_ITEM_CANVAS};
  CFormItem inCanvas{nullptr, "InCanvas", FORM_ITEM_BUTTON};
  CFormItem tabs{nullptr, "Tabs", FORM_ITEM_CANVAS};
  CFormItem sheet{nullptr, "Sheet", FORM_ITEM_SHEET};
  CFormItem onSheet{nullptr, "OnSheet", FORM_ITEM_BUTTON};
  FakeFormView view;
  FakeControl canvasWindow{&view, {100, 100, 300, 200}};
  FakeControl inCanvasControl{&view, {110, 110, 160, 140}};
  FakeControl tabsWindow{&view, {0, 0, 100, 50}};
  FakeControl sheetWindow{&view, {0, 0, 0, 0}};
  FakeControl onSheetControl{&view, {10, 30, 60, 40}};
  // Declared after the items and controls so that it is destroyed before them: the nodes point at
  // both without owning them.
  CFormContainerNode root{&window, &view};
  std::vector<CFormContainerNode*> containers;
};

// The canvas grows from 200 to 300 wide, so the button's right edge goes from 60 to 160 inside it,
// which is 260 in the view.
TEST(FormRelayoutTest, NestedFarEdgesAreMeasuredFromTheirContainer) {
  NestedForm form;
  form.root.LayoutChildren(400, 300, 500, 350);
  EXPECT_EQ(form.canvasWindow.rect, (CRect{100, 100, 400, 250}));
  // The canvas grew by 100: the control's right edge keeps its distance to the canvas's.
  EXPECT_EQ(form.inCanvasControl.rect, (CRect{110, 110, 260, 140}));
  // The tabbed canvas does not move, so its sheet's control keeps its place; the sheet's
  // window keeps no size.
  EXPECT_EQ(form.tabsWindow.rect, (CRect{0, 0, 100, 50}));
  EXPECT_EQ(form.onSheetControl.rect, (CRect{10, 30, 60, 40}));
  EXPECT_EQ(form.sheetWindow.rect, (CRect{}));
  EXPECT_EQ(form.sheetWindow.moves, 0);

  // Grown to 150 wide, the tabbed canvas takes its sheet's control along.
  ASSERT_TRUE(form.tabs.SetAttach("right", "right"));
  // The form widens by 50 from its design, so the tabs' right edge goes from 100 to 150 and the
  // sheet control's from 60 to 110.
  form.root.LayoutChildren(400, 300, 450, 300);
  EXPECT_EQ(form.tabsWindow.rect, (CRect{0, 0, 150, 50}));
  EXPECT_EQ(form.onSheetControl.rect, (CRect{10, 30, 110, 40}));
}

// A canvas with three sheets, each holding a control, and a control beside them.
struct SheetForm {
  SheetForm() {
    std::unique_ptr<CFormNode> node = std::make_unique<CFormContainerNode>(&canvasItem, &tabs);
    // The typed pointer is taken before AddChild receives node, which is refilled for the next
    // child.
    canvas = static_cast<CFormContainerNode*>(node.get());
    EXPECT_TRUE(root.AddChild(node));
    for (int i = 0; i < 3; ++i) {
      node = std::make_unique<CFormContainerNode>(&sheetItems[i], &sheetWindows[i]);
      sheets[i] = static_cast<CFormContainerNode*>(node.get());
      EXPECT_TRUE(canvas->AddChild(node));
      node = std::make_unique<CFormNode>(&leafItems[i], &leaves[i]);
      EXPECT_TRUE(sheets[i]->AddChild(node));
    }
    // A child of the canvas that is not a sheet, so it must get no sheet index and must not react
    // to a selection.
    node = std::make_unique<CFormNode>(&besideItem, &beside);
    EXPECT_TRUE(canvas->AddChild(node));
  }
  bool Shown(int sheet) const { return sheetWindows[sheet].visible && leaves[sheet].visible; }
  // Not the opposite of Shown: a sheet whose window and control disagree is neither, and fails
  // both checks.
  bool Hidden(int sheet) const { return !sheetWindows[sheet].visible && !leaves[sheet].visible; }

  CFormItem window{nullptr, "Form", FORM_ITEM_WINDOW};
  CFormItem canvasItem{nullptr, "Tabs", FORM_ITEM_CANVAS};
  CFormItem sheetItems[3] = {{nullptr, "One", FORM_ITEM_SHEET},
                             {nullptr, "Two", FORM_ITEM_SHEET},
                             {nullptr, "Three", FORM_ITEM_SHEET}};
  CFormItem leafItems[3] = {{nullptr, "A", FORM_ITEM_ENTRY},
                            {nullptr, "B", FORM_ITEM_ENTRY},
                            {nullptr, "C", FORM_ITEM_ENTRY}};
  CFormItem besideItem{nullptr, "Beside", FORM_ITEM_BUTTON};
  FakeFormView view;
  FakeControl tabs{&view};
  FakeControl sheetWindows[3] = {FakeControl{&view}, FakeControl{&view}, FakeControl{&view}};
  FakeControl leaves[3] = {FakeControl{&view}, FakeControl{&view}, FakeControl{&view}};
  FakeControl beside{&view};
  CFormContainerNode root{&window, &view};
  CFormContainerNode* canvas = nullptr;
  CFormContainerNode* sheets[3] = {};
};

// Selecting is exclusive, but ShowAll(true) turns on the first sheet without hiding one already
// shown, so after SelectSheet(1) sheets 0 and 1 are both visible.
TEST(FormSheetsTest, ShowingShowsTheFirstSheetAndLeavesTheOthersAsTheyAre) {
  SheetForm form;
  form.canvas->SelectSheet(1);
  EXPECT_TRUE(form.Hidden(0) && form.Shown(1) && form.Hidden(2));
  EXPECT_FALSE(form.tabs.visible || form.beside.visible);

  form.root.ShowAll(true);
  EXPECT_TRUE(form.view.visible && form.tabs.visible && form.beside.visible);
  EXPECT_TRUE(form.Shown(0) && form.Shown(1) && form.Hidden(2));

  // Hiding makes no exception for sheets: all three go, with their controls.
  form.root.ShowAll(false);
  EXPECT_FALSE(form.view.visible || form.tabs.visible || form.beside.visible);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(form.Hidden(i)) << i;

  // Selecting works while the rest is hidden, and does not bring back the control beside the
  // sheets.
  form.canvas->SelectSheet(2);
  EXPECT_TRUE(form.Hidden(0) && form.Hidden(1) && form.Shown(2));
  EXPECT_FALSE(form.beside.visible);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.canvas->GetSheetIndex(form.sheets[i]), i);
  EXPECT_EQ(form.canvas->GetSheetIndex(form.canvas->FindByName("Beside")), -1);
  EXPECT_EQ(form.canvas->GetSheetIndex(form.canvas), -1);
  // The search goes below direct children: "B" lies three levels under the root.
  EXPECT_EQ(form.root.FindByName("B")->GetParent(), form.sheets[1]);
}

// Leaf 0 is bound through SetFromDX and the button has AsRoot set; these two get disabled. Leaf 1
// has neither and stays enabled, as do the form view and the canvas around them.
TEST(FormNodeTest, ReadOnlyDisablesOnlyTheItemsThatWriteIntoTheObject) {
  SheetForm form;
  ASSERT_TRUE(form.leafItems[0].SetFromDX("Text", "name", nullptr, nullptr));
  CScriptValue on;
  on.SetInteger(1);
  ASSERT_TRUE(form.besideItem.Property("AsRoot", on, nullptr, nullptr, true));
  form.root.ApplyReadOnlyAll(true);
  EXPECT_FALSE(form.leaves[0].enabled);
  EXPECT_FALSE(form.beside.enabled);
  EXPECT_TRUE(form.leaves[1].enabled && form.view.enabled && form.tabs.enabled);
  form.root.ApplyReadOnlyAll(false);
  EXPECT_TRUE(form.leaves[0].enabled && form.beside.enabled);

  // Without a control nothing is applied, nor shown, nor focused.
  CFormNode bare(&form.leafItems[0], nullptr);
  bare.ApplyReadOnly(true);
  bare.Show(true);
  bare.SetFocus();
  EXPECT_EQ(bare.GetControlId(), 0);
  form.root.FindByName("Beside")->SetFocus();
  EXPECT_EQ(form.beside.focused, 1);
}

// A node built from a unique_ptr owns its control, but for grid and window items it has to let the
// pointer go. Both views here live on the stack and must not be deleted.
TEST(FormNodeTest, AnOwnedControlGoesWithItsNodeButNotTheFormViewNorAGridView) {
  CFormItem leaf(nullptr, "Leaf", FORM_ITEM_BUTTON);
  CFormItem grid(nullptr, "Grid", FORM_ITEM_GRID);
  CFormItem window(nullptr, "Form", FORM_ITEM_WINDOW);
  FakeFormView view;
  FakeControl gridView(&view);
  {
    CFormNode owning(&leaf, std::make_unique<FakeControl>(&view));
    // The sanitizer run sees the leaf's control deleted; these two would be double frees.
    CFormNode gridNode(&grid, std::unique_ptr<IControlWindow>(&gridView));
    CFormNode root(&window, std::unique_ptr<IControlWindow>(&view));
    EXPECT_EQ(gridNode.GetControl(), &gridView);
  }
  // Read after the block has destroyed the nodes, so the grid's view must have outlived its own.
  EXPECT_EQ(gridView.GetParentWindow(), &view);
}

}  // namespace
}  // namespace zarn
