// List shapes: the type's defaults, the byte order of sorting, stale selections, the click and
// scroll arithmetic under the recording backend's fixed measures, what a drawing puts where, the
// stored forms, and the seams through which diagrams, rows and the document reach them.
#include "diagram/ListShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListNodeFixture.h"
#include "support/RecordingDC.h"

namespace zarn::testing {
namespace {

constexpr std::uint8_t kBorderAndBar = kListBorder | kListVScroll;

// At 254 DPI one logical unit is one pixel. The default 10-point font is 35 pixels (em), so a
// line is 43 + 3 units high at zoom 1.
class ListShapeTest : public ListNodeFixture {
 protected:
  ListShapeTest() : dc(254) { dc.SetMapMode(MM_LOMETRIC); }

  CListShape& ListOf(int items, const CIntRect& rect = {0, 0, 300, 200},
                     std::uint8_t options = kBorderAndBar) {
    CListShape& list = AddList(rect, options);
    for (int i = 0; i < items; ++i) AddItem(list, "item " + std::to_string(i));
    return list;
  }
  void Draw(CListShape& list, float zoom = 1.0f) {
    dc.texts.clear();
    dc.fills.clear();
    dc.figures.clear();
    list.Draw(dc, zoom, 0, 0);
  }
  // The fills of the bar colour that start at x: the boxes and the thumb.
  std::vector<RecordedFill> BarFillsAt(int x) const {
    std::vector<RecordedFill> found;
    for (const RecordedFill& fill : dc.fills) {
      if (fill.colour == 0xC0C0C0 && fill.from.x == x) found.push_back(fill);
    }
    return found;
  }

  RecordingDC dc;
};

TEST_F(ListShapeTest, ANewListTakesItsTypesOptionsFontAndColoursWithNothingSelected) {
  std::unique_ptr<CInstance> made(listType->CreateInstance(diagram.get(), diagram.get()));
  const auto& fresh = dynamic_cast<const CListShape&>(*made);
  EXPECT_EQ(fresh.GetOptions(), kBorderAndBar);
  EXPECT_EQ(fresh.GetFontName(), "Arial");
  EXPECT_EQ(fresh.GetFontSize(), 100);
  EXPECT_EQ(fresh.GetBarColour(), 0xC0C0C0u);
  EXPECT_EQ(fresh.GetSelectionColour(), 0xC00000u);
  EXPECT_EQ(fresh.GetFg(), 0u);
  EXPECT_EQ(fresh.GetBg(), 0xFFFFFFu);
  EXPECT_EQ(fresh.GetSelection(), -1);
  EXPECT_EQ(fresh.GetScrollOffset(), 0);
  EXPECT_EQ(fresh.GetSelectedItem(), nullptr);
  // Without lines drawn there is nothing to click.
  CListShape& list = ListOf(3);
  EXPECT_FALSE(list.ClickAt(150, 100));
}

TEST_F(ListShapeTest, SortingIsByUnsignedBytesStableAndLeavesOtherChildrenInPlace) {
  struct Case {
    std::uint8_t options;
    std::vector<std::string> added;
    std::vector<std::string> shown;
  } cases[] = {
      {kListSort, {"b", "a", "B"}, {"B", "a", "b"}},
      {kListSort, {"\xE9t\xE9", "zoo", "ab", "a"}, {"a", "ab", "zoo", "\xE9t\xE9"}},
      {0, {"b", "a", "B"}, {"b", "a", "B"}},
  };
  for (const Case& c : cases) {
    CListShape& list = AddList({0, 0, 300, 200}, c.options);
    for (const std::string& text : c.added) AddItem(list, text);
    EXPECT_EQ(Texts(list), c.shown) << c.added.front();
  }

  CListShape& list = AddList({0, 0, 300, 200}, 0);
  CInstance& first = AddItem(list, "x");
  CInstance* node = nodeType->CreateInstance(&list, diagram.get());
  list.AddTail(node);
  CInstance& second = AddItem(list, "x");
  CInstance& a = AddItem(list, "a");
  list.SortItems();
  std::vector<CInstance*> children;
  for (POSITION pos = list.GetHeadPosition(); pos;) children.push_back(list.GetNextChild(pos));
  EXPECT_EQ(children, (std::vector<CInstance*>{&a, node, &first, &second}));
}

TEST_F(ListShapeTest, TheDocumentsNewItemsAreSortedIntoTheList) {
  CListShape& list = AddList({0, 0, 300, 200}, kListSort);
  AddItem(list, "m");
  CInstance* item = model.GetListItemType()->CreateInstance(&list, diagram.get());
  dynamic_cast<ITextContent&>(*item).SetText("c");
  list.AddTail(item);
  EXPECT_TRUE(CListShape::AppendNewItem(list, *item));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "m"}));
  // An item the list holds already is not added twice.
  EXPECT_TRUE(list.AddItem(item));
  EXPECT_EQ(list.GetItems().size(), 2u);
}

TEST_F(ListShapeTest, ASelectionBeyondTheItemsIsResetByReadingAndByDrawing) {
  for (bool byDrawing : {false, true}) {
    CListShape& list = ListOf(6, {0, 0, 300, 400});
    Draw(list);
    // The sixth line: 10 + 5 * 46 + 1 units below the top.
    ASSERT_TRUE(list.ClickAt(150, 241));
    ASSERT_EQ(list.GetSelection(), 5);
    CInstance* sixth = list.GetItems()[5];
    EXPECT_EQ(list.GetSelectedItem(), sixth);
    EXPECT_EQ(list.GetSelectedItem(), sixth);
    for (int i = 0; i < 3; ++i) {
      CInstance* last = static_cast<CInstance*>(list.GetTail());
      list.RemoveTail();
      delete last;
    }
    if (byDrawing) {
      Draw(list);
      EXPECT_EQ(list.GetSelection(), -1);
    } else {
      EXPECT_EQ(list.GetSelectedItem(), nullptr);
      EXPECT_EQ(list.GetSelection(), -1);
    }
  }
}

// Eleven lines of 46 units: 506 units of content in a list of 200, which scrolls at most
// 506 - 200 + 20 = 326 units, a quarter line (11 units) a click.
TEST_F(ListShapeTest, ClicksSelectLinesAndScrollByAQuarterLineWithinTheContent) {
  CListShape& list = ListOf(11);
  Draw(list);
  ASSERT_EQ(list.GetLineHeight(), 46);
  ASSERT_EQ(list.GetContentHeight(), 506);
  struct Step {
    std::int32_t x, y;
    bool changed;
    std::int32_t selection, scroll;
  } steps[] = {
      {150, 100, true, 1, 0},    // 90 units into the content: the second line
      {150, 100, false, 1, 0},   // the selected line again
      {280, 20, false, 1, 0},    // the up box at the top
      {280, 180, true, 1, 11},   // the down box
      {280, 200, true, 1, 22},   // its bottom edge
      {300, 160, true, 1, 33},   // its right and top edges
      {280, 0, true, 1, 22},     // the up box's top edge
      {280, 100, false, 1, 22},  // the bar between the boxes
      {10, 100, false, 1, 22},   // the left margin
      {150, 190, false, 1, 22},  // the bottom margin
      {250, 100, false, 1, 22},  // the margin before the bar
      {249, 100, true, 2, 22},   // 112 units in
  };
  for (const Step& step : steps) {
    EXPECT_EQ(list.ClickAt(step.x, step.y), step.changed) << step.x << "," << step.y;
    EXPECT_EQ(list.GetSelection(), step.selection) << step.x << "," << step.y;
    EXPECT_EQ(list.GetScrollOffset(), step.scroll) << step.x << "," << step.y;
  }
  int clicks = 0;
  while (list.ClickAt(280, 180)) ++clicks;
  EXPECT_EQ(clicks, 28);
  EXPECT_EQ(list.GetScrollOffset(), 330);
  Draw(list);
  EXPECT_EQ(list.GetScrollOffset(), 326);
  // Without the bar its column holds lines.
  list.SetOptions(kListBorder);
  EXPECT_TRUE(list.ClickAt(280, 100));
}

TEST_F(ListShapeTest, AQuarterLineThatComesToNothingStillReportsAChange) {
  CListShape& list = ListOf(100);
  list.SetFontSize(5);  // 2 units a line
  Draw(list);
  ASSERT_EQ(list.GetLineHeight(), 2);
  EXPECT_TRUE(list.ClickAt(280, 180));
  EXPECT_EQ(list.GetScrollOffset(), 0);
}

// At zoom 0.74 the font is 7.4 points, 26 pixels: lines of 34 units, 45 model units each, but the
// three lines' 102 units are 137 model units, so the foot of the last line lies past 3 * 45.
TEST_F(ListShapeTest, AClickBelowTheLastLinesModelHeightStillSelectsTheLastLine) {
  CListShape& list = ListOf(3, {0, 0, 300, 300});
  Draw(list, 0.74f);
  ASSERT_EQ(list.GetLineHeight(), 45);
  ASSERT_EQ(list.GetContentHeight(), 137);
  EXPECT_TRUE(list.ClickAt(150, 146));  // 136 units in
  EXPECT_EQ(list.GetSelectedItem(), list.GetItems()[2]);
  EXPECT_FALSE(list.ClickAt(150, 147));  // 137: past the content
}

TEST_F(ListShapeTest, LinesShowFromTheScrolledTopInTheSelectionColoursAndClipped) {
  CListShape& list = ListOf(11);
  Draw(list);
  ASSERT_TRUE(list.ClickAt(150, 100));
  Draw(list);
  ASSERT_EQ(dc.texts.size(), 4u);
  for (std::size_t i = 0; i < dc.texts.size(); ++i) {
    const RecordedText& text = dc.texts[i];
    EXPECT_EQ(text.text, "item " + std::to_string(i));
    EXPECT_EQ(text.origin, (CPoint{10, 10 + 46 * static_cast<int>(i)}));
    EXPECT_TRUE(text.clipped);
    EXPECT_EQ(text.clipFrom, (CPoint{10, 10}));
    EXPECT_EQ(text.clipTo, (CPoint{250, 190}));
    EXPECT_TRUE(text.opaque);
    EXPECT_EQ(text.font.face, "Arial");
    EXPECT_EQ(text.font.height, 35);
    EXPECT_EQ(text.bkColour, i == 1 ? 0xC00000u : 0xFFFFFFu) << i;
    EXPECT_EQ(text.colour, i == 1 ? 0xFFFFFFu : 0u) << i;
  }
  // Five clicks down: 55 units scrolled. The first line lies a whole line above the top and
  // is left out; the second is cut by the top, the sixth by the bottom.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.ClickAt(280, 180));
  Draw(list);
  ASSERT_EQ(dc.texts.size(), 5u);
  EXPECT_EQ(dc.texts.front().text, "item 1");
  EXPECT_EQ(dc.texts.front().origin.y, 1);
  EXPECT_EQ(dc.texts.back().text, "item 5");
  EXPECT_EQ(dc.texts.back().origin.y, 185);
}

TEST_F(ListShapeTest, TheBackgroundBarBoxesAndFrameAreDrawnAndTheContextLeftPlain) {
  CListShape& list = ListOf(11);
  Draw(list);
  ASSERT_FALSE(dc.fills.empty());
  EXPECT_EQ(dc.fills.front().from, (CPoint{0, 0}));
  EXPECT_EQ(dc.fills.front().to, (CPoint{260, 200}));
  EXPECT_EQ(dc.fills.front().colour, 0xFFFFFFu);

  std::vector<RecordedFigure> arrows, patterns;
  for (const RecordedFigure& figure : dc.figures) {
    if (figure.kind == DeviceFigure::Kind::kPolygon) arrows.push_back(figure);
    if (figure.brush.GetKind() == CBrush::Kind::kPattern) patterns.push_back(figure);
  }
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].brush.GetPattern()[0], 0xFFFFFFFFu);
  EXPECT_EQ(patterns[0].brush.GetPattern()[1], 0xFFC0C0C0u);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0].points, (std::vector<CPoint>{{270, 40}, {290, 40}, {280, 20}}));
  EXPECT_EQ(arrows[1].points, (std::vector<CPoint>{{270, 160}, {290, 160}, {280, 180}}));
  EXPECT_EQ(arrows[0].brush.GetColour(), 0u);

  // The boxes, then the thumb: 180 of 506 units shown of a 92-unit track.
  const std::vector<RecordedFill> boxes = BarFillsAt(260);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].from, (CPoint{260, 10}));
  EXPECT_EQ(boxes[0].to, (CPoint{300, 50}));
  EXPECT_EQ(boxes[1].from, (CPoint{260, 150}));
  EXPECT_EQ(boxes[1].to, (CPoint{300, 190}));
  std::vector<RecordedFill> thumb = BarFillsAt(264);
  ASSERT_EQ(thumb.size(), 1u);
  EXPECT_EQ(thumb[0].from, (CPoint{264, 54}));
  EXPECT_EQ(thumb[0].to, (CPoint{296, 86}));

  const RecordedFigure& frame = dc.figures.back();
  EXPECT_EQ(frame.kind, DeviceFigure::Kind::kRectangle);
  EXPECT_EQ(frame.points, (std::vector<CPoint>{{0, 0}, {300, 200}}));
  EXPECT_EQ(frame.pen.GetStyle(), PS_SOLID);
  EXPECT_EQ(frame.pen.GetColour(), list.GetFg());
  EXPECT_EQ(frame.brush.GetKind(), CBrush::Kind::kHollow);
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));
  EXPECT_EQ(dc.GetCurrentBrush(), GetStockBrush(HOLLOW_BRUSH));
  EXPECT_EQ(dc.GetCurrentFont(), GetStockFont(SYSTEM_FONT));
  EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);

  // Scrolled as far as it goes, the thumb ends on the track's foot.
  while (list.ClickAt(280, 180)) {
  }
  Draw(list);
  thumb = BarFillsAt(264);
  ASSERT_EQ(thumb.size(), 1u);
  EXPECT_EQ(thumb[0].from, (CPoint{264, 114}));
  EXPECT_EQ(thumb[0].to, (CPoint{296, 146}));
}

TEST_F(ListShapeTest, AListWhoseLinesAllShowHasTheThumbFillTheTrackAndNoScroll) {
  for (int items : {0, 2}) {
    CListShape& list = ListOf(items);
    Draw(list);
    EXPECT_EQ(dc.texts.size(), static_cast<std::size_t>(items));
    EXPECT_EQ(list.GetContentHeight(), 46 * items);
    EXPECT_EQ(list.GetDeviceContentHeight(), 46 * items);
    const std::vector<RecordedFill> thumb = BarFillsAt(264);
    ASSERT_EQ(thumb.size(), 1u) << items;
    EXPECT_EQ(thumb[0].from, (CPoint{264, 54}));
    EXPECT_EQ(thumb[0].to, (CPoint{296, 146}));
    EXPECT_FALSE(list.ClickAt(280, 180));
  }
  // Without the bar the background covers the whole list, and without the frame nothing is
  // outlined.
  CListShape& plain = ListOf(2, {0, 0, 300, 200}, 0);
  Draw(plain);
  EXPECT_EQ(dc.fills.front().to, (CPoint{300, 200}));
  EXPECT_EQ(dc.texts[0].clipTo, (CPoint{290, 190}));
  EXPECT_TRUE(dc.figures.empty());
  plain.SetFlag(kDrawableVisible, false);
  Draw(plain);
  EXPECT_TRUE(dc.fills.empty());
}

TEST_F(ListShapeTest, StoredFormsKeepTheSettingsResetTheViewAndSortOnlyTheBinaryRead) {
  CListShape& list = ListOf(0, {0, 0, 300, 200}, kListBorder);
  AddItem(list, "b");
  AddItem(list, "a");
  list.SetFontName("Courier New");
  list.SetFontSize(120);
  list.SetBarColour(0x112233);
  list.SetSelectionColour(0x445566);
  Draw(list);
  ASSERT_TRUE(list.ClickAt(150, 60));
  // Sorting starts with the next item or read, not with the option.
  list.SetOptions(kListBorder | kListSort);

  std::unique_ptr<CDiagram> copy;
  ASSERT_EQ(Reopen(copy), ERR_NONE);
  const CListShape& read = FirstOf<CListShape>(*copy);
  EXPECT_EQ(read.GetOptions(), kListBorder | kListSort);
  EXPECT_EQ(read.GetFontName(), "Courier New");
  EXPECT_EQ(read.GetFontSize(), 120);
  EXPECT_EQ(read.GetBarColour(), 0x112233u);
  EXPECT_EQ(read.GetSelectionColour(), 0x445566u);
  EXPECT_EQ(read.GetSelection(), -1);
  EXPECT_EQ(read.GetLineHeight(), 0);
  EXPECT_EQ(read.GetContentHeight(), 0);
  EXPECT_EQ(Texts(read), (std::vector<std::string>{"a", "b"}));

  std::string xml;
  ASSERT_EQ(ReopenXml(copy, xml), ERR_NONE);
  EXPECT_NE(xml.find(" opt_flags=\"5\" font=\"Courier New\" font_size=\"120\" bar_col=\"1122867\""
                     " sel_col=\"4478310\" x1=\"0\""),
            std::string::npos)
      << xml;
  const CListShape& imported = FirstOf<CListShape>(*copy);
  EXPECT_EQ(imported.GetFontName(), "Courier New");
  EXPECT_EQ(imported.GetSelection(), -1);
  EXPECT_EQ(Texts(imported), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ListShapeTest, DiagramClicksAndTheSelectionRowReachTheList) {
  CListShape& list = ListOf(3, {100, 100, 400, 300});
  AddNode({0, 0, 50, 50});
  Draw(list);
  EXPECT_EQ(diagram->ClickListAt(250, 200), &list);
  EXPECT_EQ(diagram->ClickListAt(250, 200), nullptr);  // the same line again
  EXPECT_EQ(diagram->ClickListAt(20, 20), nullptr);
  CScriptValue value;
  ASSERT_EQ(list.GetPropertyValue("Selection", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), list.GetItems()[1]);
  list.SetFlag(kDrawableVisible, false);
  EXPECT_EQ(diagram->ClickListAt(250, 150), nullptr);
}

}  // namespace
}  // namespace zarn::testing
