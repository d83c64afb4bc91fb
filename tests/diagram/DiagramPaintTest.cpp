// Diagrams: what painting an area or the selection draws, in which order, with which marks,
// on the recording device context (identity mapping: the recorded x values are the model's),
// and whether an area counts as free.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "base/SortedPtrSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/PaintContext.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::RecordedFigure;
using testing::RecordingDC;
using testing::StandInDrawableType;
using Kind = DeviceFigure::Kind;
using Names = std::vector<std::string>;
using DiagramPaintOrderTest = DrawableFixture;

// Each drawable lies in a column of its own, 1000 units wide, so that a figure's x tells whose
// it is. Front (z 1) and Back (z 2) are top-level; Label (AboveParent) and Fixed (not
// Selectable) lie in Back, Inner in Front. Label's own z is the lowest but it is drawn with
// Back; Inner's is the highest, so it is drawn above Back's children.
class DiagramPaintTest : public DrawableFixture {
 protected:
  DiagramPaintTest() {
    StandInDrawableType& above = AddType("Label", NODE);
    above.aboveParent = true;
    back = Place(nullptr, "Back", 0, 2);
    front = Place(nullptr, "Front", 1, 1);
    label = Place(back, "Label", 2, -5, &above);
    fixed = Place(back, "Fixed", 3, 7);
    fixed->SetFlag(kDrawableSelectable, false);
    inner = Place(front, "Inner", 4, 9);
  }

  CDrawable* Place(CDrawable* parent, const std::string& name, int column, std::int32_t z,
                   StandInDrawableType* type = nullptr) {
    std::int32_t ox = 0, oy = 0;
    if (parent != nullptr) parent->GetAbsoluteOrigin(ox, oy);
    const std::int32_t left = column * 1000 + 100 - ox;
    CDrawable* drawable =
        Add(type ? *type : *boxType, parent, {left, 100 - oy, left + 300, 400 - oy});
    drawable->SetName(name);
    drawable->SetZ1(z);
    names.push_back(name);
    return drawable;
  }

  // "draw X" for a drawable's ellipse, "full X" for its frame and handles, "corners X" for
  // its brackets.
  Names Painted() const {
    Names painted;
    for (const RecordedFigure& figure : dc.figures) {
      const std::string& owner = names.at(static_cast<std::size_t>(figure.points[0].x / 1000));
      std::string entry;
      if (figure.kind == Kind::kEllipse)
        entry = "draw " + owner;
      else if (figure.kind == Kind::kRectangle && figure.brush.GetKind() == CBrush::Kind::kHollow)
        entry = "full " + owner;
      else if (figure.kind == Kind::kPolyline)
        entry = "corners " + owner;
      if (!entry.empty() && (painted.empty() || painted.back() != entry)) painted.push_back(entry);
    }
    return painted;
  }

  CSortedPtrSet Selection(std::initializer_list<CDrawable*> drawables) {
    CSortedPtrSet selection(4);
    for (CDrawable* drawable : drawables) selection.Add(drawable);
    return selection;
  }

  RecordingDC dc;
  CIntRect everything{0, 0, kCanvasSize, kCanvasSize};
  Names names;
  CDrawable* back;
  CDrawable* front;
  CDrawable* label;
  CDrawable* fixed;
  CDrawable* inner;
};

TEST_F(DiagramPaintTest, RedrawAreaDrawsByKeyThenMarksTheSelection) {
  CSortedPtrSet backSelected = Selection({back});
  CSortedPtrSet innerSelected = Selection({inner});
  const CIntRect frontColumn{1000, 0, 1999, 1000};
  const struct {
    const char* what;
    CSortedPtrSet* selection;
    bool withSelection;
    const CIntRect* area;
    const CInstance* leaveOut;
    Names painted;
  } cases[] = {
      {"no selection", nullptr, true, &everything, nullptr,
       {"draw Front", "draw Back", "draw Label", "draw Fixed", "draw Inner"}},
      {"a selected parent: full marks, corners for its Selectable children",
       &backSelected,
       true,
       &everything,
       nullptr,
       {"draw Front", "draw Back", "draw Label", "draw Fixed", "draw Inner", "full Back",
        "corners Label"}},
      {"without the selection", &backSelected, false, &everything, nullptr,
       {"draw Front", "draw Inner"}},
      {"a selected child alone", &innerSelected, true, &everything, nullptr,
       {"draw Front", "draw Back", "draw Label", "draw Fixed", "draw Inner", "full Inner"}},
      {"only what overlaps the area", &backSelected, true, &frontColumn, nullptr,
       {"draw Front"}},
      {"leaving out a subtree and its marks", &backSelected, true, &everything, back,
       {"draw Front", "draw Inner"}},
  };
  for (const auto& c : cases) {
    dc.figures.clear();
    CPaintContext context(dc, c.area, 1.0f, c.selection, nullptr);
    context.leaveOut = c.leaveOut;
    diagram->RedrawArea(context, c.withSelection);
    EXPECT_EQ(Painted(), c.painted) << c.what;
  }
}

TEST_F(DiagramPaintTest, RedrawSelectionDrawsTheSelectedSubtreesByKey) {
  CSortedPtrSet selection = Selection({fixed, back, inner});
  const struct {
    bool withMarks;
    Names painted;
  } cases[] = {
      {false, {"draw Back", "draw Label", "draw Fixed", "draw Inner"}},
      // Fixed is selected itself, so it gets full marks although it is not Selectable.
      {true,
       {"draw Back", "draw Label", "draw Fixed", "draw Inner", "full Back", "corners Label",
        "full Fixed", "full Inner"}},
  };
  for (const auto& c : cases) {
    dc.figures.clear();
    CPaintContext context(dc, &everything, 1.0f, &selection, nullptr);
    diagram->RedrawSelection(context, c.withMarks);
    EXPECT_EQ(Painted(), c.painted) << c.withMarks;
  }
}

TEST_F(DiagramPaintTest, EqualKeysAreDrawnInTheOrderTheyWereCollected) {
  front->SetZ1(2);
  dc.figures.clear();
  CPaintContext context(dc, &everything, 1.0f, nullptr, nullptr);
  diagram->RedrawArea(context, true);
  EXPECT_EQ(Painted(), (Names{"draw Back", "draw Label", "draw Front", "draw Fixed",
                              "draw Inner"}));
}

// Enough drawables for the collected set to grow deep: 400 top-level ones over five keys, each
// with a chain of two AboveParent descendants (drawn with its key) and every third with a
// child of its own key. Every drawable's rectangle starts at ten times its number, so the
// figure tells whose it is.
TEST_F(DiagramPaintOrderTest, ManyEqualKeysAndAboveParentChainsKeepTheirOrder) {
  StandInDrawableType& above = AddType("Label", NODE);
  above.aboveParent = true;
  struct Collected {
    int number;
    std::int32_t key;
  };
  std::vector<Collected> collected;  // in the order the walk collects them
  auto place = [&](CDrawable* parent, StandInDrawableType& type, std::int32_t z) {
    const int number = static_cast<int>(collected.size());
    std::int32_t ox = 0, oy = 0;
    if (parent != nullptr) parent->GetAbsoluteOrigin(ox, oy);
    CDrawable* drawable = Add(type, parent, {number * 10 - ox, 100 - oy, number * 10 + 5 - ox,
                                             105 - oy});
    drawable->SetZ1(z);
    return drawable;
  };
  for (int i = 0; i < 400; ++i) {
    const std::int32_t key = (i * 7) % 5;
    CDrawable* top = place(nullptr, *boxType, key);
    collected.push_back({static_cast<int>(collected.size()), key});
    CDrawable* link = top;
    for (int depth = 0; depth < 2; ++depth) {
      link = place(link, above, 100 - i);
      collected.push_back({static_cast<int>(collected.size()), key});
    }
    if (i % 3 == 0) {
      place(top, *boxType, i % 5);
      collected.push_back({static_cast<int>(collected.size()), i % 5});
    }
  }
  std::stable_sort(collected.begin(), collected.end(),
                   [](const Collected& a, const Collected& b) { return a.key < b.key; });
  std::vector<int> expected;
  for (const Collected& c : collected) expected.push_back(c.number);

  RecordingDC dc;
  const CIntRect everything{0, 0, kCanvasSize, kCanvasSize};
  CPaintContext context(dc, &everything, 1.0f, nullptr, nullptr);
  diagram->RedrawArea(context, true);
  std::vector<int> drawn;
  for (const RecordedFigure& figure : dc.figures) {
    if (figure.kind == Kind::kEllipse) drawn.push_back(figure.points[0].x / 10);
  }
  EXPECT_EQ(drawn, expected);
}

TEST_F(DiagramPaintTest, AnAreaIsFreeOfWhatCounts) {
  CDrawable* far = Place(nullptr, "Far", 5, 3);
  CSortedPtrSet one = Selection({back});
  CSortedPtrSet two = Selection({back, far});
  const CIntRect frontArea{1200, 200, 1300, 300};
  const CIntRect labelArea{2350, 350, 2500, 500};  // touches Label's corner only
  const CIntRect emptyArea{6000, 0, 7000, 1000};
  const struct {
    const char* what;
    const CSortedPtrSet* selection;
    const CIntRect* area;
    bool free;
  } cases[] = {
      {"nothing selected: any drawable counts", nullptr, &frontArea, false},
      {"nothing there", nullptr, &emptyArea, true},
      {"one selected: still the whole diagram", &one, &frontArea, false},
      {"two selected: only they count", &two, &frontArea, true},
      {"two selected: their descendants count", &two, &labelArea, false},
      {"two selected, nothing there", &two, &emptyArea, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(diagram->IsAreaFree(*c.area, c.selection), c.free) << c.what;
}

}  // namespace
}  // namespace zarn
