// Drawables: moving with clamping, restriction and the grid; resizing by handles; children
// following a resized parent by their attachment; scaling; the scripts these run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "DrawableFixture.h"
#include "diagram/Drawable.h"
#include "support/PrintingEventScripts.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInDrawableType;
using testing::StandInText;

// Moves, resizes and scales drawables and compares the resulting rectangles, which are relative to
// the parent. A move is subject to the grid, the canvas limits and the parent's bounds; a resize
// adds size limits and a ratio, and a parent's new rectangle is carried down to its children by
// their attachment. Some calls only compute a rectangle or an offset, others store it, and the
// tests set the two against each other. Settings live in the type objects, so changing a type also
// affects drawables already added. The script tests at the end record which handlers run.
CIntRect Moved(CIntRect rect, std::int32_t dx, std::int32_t dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

class DrawableMoveTest : public DrawableFixture {
 protected:
  // The base fixture is fully constructed by now, so a type can be added here; the script fixture
  // derived from this class gets it too.
  DrawableMoveTest() {
    restricted = &AddType("Restricted", NODE);
    restricted->restrict = true;
  }
  StandInDrawableType* restricted = nullptr;
};

TEST_F(DrawableMoveTest, MovingClampsToTheCanvasRestrictsToTheParentAndSnapsAbsolutely) {
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  // The fourth argument turns clamping on. Without it the box may lie at -400, and the next call,
  // with a zero offset but clamping, brings it back to 0.
  box->MoveBy(-500, 50, nullptr, false, false);
  EXPECT_EQ(box->GetRect(), (CIntRect{-400, 150, -100, 350}));
  box->MoveBy(0, 0, nullptr, true, false);
  EXPECT_EQ(box->GetRect(), (CIntRect{0, 150, 300, 350}));
  // Clamping keeps the size of 300 by 200: the right edge stops at 20000, which puts the left one
  // at 19700.
  box->MoveBy(30000, -30000, nullptr, true, false);
  EXPECT_EQ(box->GetRect(), (CIntRect{19700, 0, 20000, 200}));

  CDrawable* parent = AddBox(nullptr, {1010, 1000, 2010, 1500});
  CDrawable* child = Add(*restricted, parent, {0, 0, 200, 100});
  // Dragged past the parent's right edge, the child stops with its right edge on it.
  child->MoveBy(950, 0, nullptr, true, false);
  EXPECT_EQ(child->GetRect(), (CIntRect{800, 0, 1000, 100}));
  child->MoveBy(-2000, -2000, nullptr, true, false);
  EXPECT_EQ(child->GetRect(), (CIntRect{0, 0, 200, 100}));
  // The grid snaps the absolute top-left: 1010 + 13 goes to 1025, 1000 + 12 to 1000.
  const CGridSteps grid;
  child->MoveBy(13, 12, &grid, false, false);
  EXPECT_EQ(child->GetRect(), (CIntRect{15, 0, 215, 100}));
}

TEST_F(DrawableMoveTest, ALabelMayStrayItsSizePlusTwentyAroundItsLink) {
  StandInDrawableType& linkType = AddType("Line", LINK);
  CDrawable* link = Add(linkType, nullptr, {1000, 1000, 2000, 1500});
  // The restricted type would normally keep the label inside its parent, but under a link the
  // bounds are wider. With a label of 100 by 50 and a link of 1000 by 500, the left edge may run
  // from -(100 + 20) = -120 to 1000 + 20 = 1020, and the top from -70 to 520.
  CDrawable* label = Add(*restricted, link, {0, 0, 100, 50});
  struct Case {
    std::int32_t dx, dy;
    CIntRect rect;
  } cases[] = {
      {5000, 5000, {1020, 520, 1120, 570}},
      {-5000, -5000, {-120, -70, -20, -20}},
      {500, 200, {500, 200, 600, 250}},
  };
  for (const Case& c : cases) {
    // MoveBy adds to the current rectangle, so each row has to start from the same place.
    label->SetRect({0, 0, 100, 50});
    label->MoveBy(c.dx, c.dy, nullptr, true, false);
    EXPECT_EQ(label->GetRect(), c.rect) << c.dx;
  }
}

TEST_F(DrawableMoveTest, TheSnappedDragOffsetIsWhatMovingWouldApply) {
  StandInDrawableType& centred = AddType("Centred", NODE);
  centred.centreY = true;
  centred.restrict = true;
  CDrawable* parent = AddBox(nullptr, {1010, 990, 2010, 1490});
  CDrawable* free = AddBox(nullptr, {100, 100, 400, 300});
  CDrawable* inside = Add(*restricted, parent, {50, 60, 250, 160});
  CDrawable* middle = Add(centred, parent, {50, 0, 250, 100});
  const CGridSteps grid;
  struct Case {
    CDrawable* drawable;
    std::int32_t dx, dy;
    bool grid, recentre;
  } cases[] = {
      {free, 13, -7, true, false},     {free, -500, 20000, false, false},
      {free, -500, 20000, true, false}, {inside, 900, -80, false, false},
      {inside, 900, -80, true, false},  {inside, -1001, 1, true, false},
      {middle, 30, 400, true, true},    {middle, 30, 400, false, false},
  };
  for (const Case& c : cases) {
    const CIntRect before = c.drawable->GetRect();
    std::int32_t dx = c.dx, dy = c.dy;
    // Rewrites dx and dy in place and leaves the drawable where it is. It has to run before
    // MoveBy, because both calculate from the current rectangle.
    c.drawable->SnapDragPosition(dx, dy, c.grid ? &grid : nullptr, c.recentre);
    c.drawable->MoveBy(c.dx, c.dy, c.grid ? &grid : nullptr, true, c.recentre);
    EXPECT_EQ(c.drawable->GetRect(), Moved(before, dx, dy)) << c.dx << "," << c.dy;
    // Several rows use the same drawable, so its starting place is put back.
    c.drawable->SetRect(before);
  }
}

// The resized rectangle by handle code: the limits, the ratio, the grid and the parent's bounds.
TEST_F(DrawableMoveTest, ResizedRectangles) {
  // When a limit is reached the edge being dragged gives way and the opposite one stays. Pulling
  // the left edge 250 to the right would leave a width of 50, so it stops at 1300 - 100 = 1200.
  StandInDrawableType& limited = AddType("Limited", NODE);
  limited.minWidth = 100;
  limited.minHeight = 50;
  limited.maxWidth = 1000;
  limited.maxHeight = 1000;
  // The type's ratio, 150 / 300, serves only a drawable that has no width of its own: a new width
  // of 100 gives a height of 50. One with a width keeps its own ratio, here 200 / 300.
  StandInDrawableType& ratio = AddType("Ratio", NODE);
  ratio.keepRatio = true;
  ratio.width = 300;
  ratio.height = 150;
  // A type of zero width offers nothing to divide by, so the height stays at 200.
  StandInDrawableType& flat = AddType("Flat", NODE);
  flat.keepRatio = true;
  flat.width = 0;
  CDrawable* sized = Add(limited, nullptr, {1000, 1000, 1300, 1200});
  CDrawable* thin = Add(ratio, nullptr, {1000, 1000, 1000, 1200});
  CDrawable* shaped = Add(ratio, nullptr, {1000, 1000, 1300, 1200});
  CDrawable* flatThin = Add(flat, nullptr, {1000, 1000, 1000, 1200});
  // With steps of 25 and negative values, -100 - 20 = -120 goes to -100 although -125 is nearer,
  // and -140 goes to -125.
  CDrawable* offCanvas = AddBox(nullptr, {-100, -100, 200, 200});
  CDrawable* parent = AddBox(nullptr, {1010, 1000, 1510, 1400});
  // Snapping is done in canvas coordinates and converted back. The right edge at 1110 + 13 = 1123
  // goes to 1125, which is 115 relative to the parent; the bottom at 1113 also goes to 1125, which
  // is 125.
  CDrawable* inParent = AddBox(parent, {0, 0, 100, 100});
  // The parent measures 500 by 400, so the right edge stops at 500 where the drag asks for 650,
  // and the bottom stops at 400 instead of 450.
  CDrawable* bounded = Add(*restricted, parent, {400, 300, 450, 350});
  const CGridSteps grid;
  struct Case {
    const char* what;
    CDrawable* drawable;
    int code;
    std::int32_t dx, dy;
    bool grid;
    CIntRect rect;
  } cases[] = {
      {"too narrow from the left: the left edge gives way", sized, kHandleLeftMiddle, 250, 0,
       false, {1200, 1000, 1300, 1200}},
      {"too narrow from the right", sized, kHandleRightMiddle, -250, 0, false,
       {1000, 1000, 1100, 1200}},
      {"too wide", sized, kHandleBottomRight, 10000, 0, false, {1000, 1000, 2000, 1200}},
      {"too low from the top", sized, kHandleTopMiddle, 0, 190, false, {1000, 1150, 1300, 1200}},
      {"zero width takes the type's ratio", thin, kHandleRightMiddle, 100, 0, false,
       {1000, 1000, 1100, 1050}},
      {"zero width of a type of zero width keeps no ratio", flatThin, kHandleRightMiddle, 100, 0,
       false, {1000, 1000, 1100, 1200}},
      {"the ratio is real: 2/3 of 330", shaped, kHandleBottomRight, 30, 0, false,
       {1000, 1000, 1330, 1220}},
      {"from the top, the top follows", shaped, kHandleTopRight, 30, 0, false,
       {1000, 980, 1330, 1200}},
      {"by height", shaped, kHandleBottomMiddle, 0, 100, false, {1000, 1000, 1450, 1300}},
      {"negative edges snap toward zero", offCanvas, kHandleTopLeft, -20, -20, true,
       {-100, -100, 200, 200}},
      {"further out", offCanvas, kHandleTopLeft, -40, -40, true, {-125, -125, 200, 200}},
      {"the grid counts from the canvas", inParent, kHandleLeft, 13, 0, true,
       {15, 0, 100, 100}},
      {"the far edges snap too", inParent, kHandleBottomRight, 13, 13, true,
       {0, 0, 115, 125}},
      {"restricted on the right", bounded, kHandleBottomRight, 200, 0, false,
       {400, 300, 500, 350}},
      {"restricted at the top-left", bounded, kHandleTopLeft, -500, -500, false,
       {0, 0, 450, 350}},
      {"restricted at the bottom", bounded, kHandleBottomMiddle, 0, 100, false,
       {400, 300, 450, 400}},
  };
  for (const Case& c : cases) {
    CIntRect rect;
    // Only rect is written. The drawable keeps its rectangle, which is why consecutive rows can
    // start from the same one.
    c.drawable->ComputeResizedRect(rect, c.code, c.dx, c.dy, c.grid ? &grid : nullptr);
    EXPECT_EQ(rect, c.rect) << c.what;
  }
}

TEST_F(DrawableMoveTest, ChildrenFollowAResizedParentByTheirAttachment) {
  // Proportional attachment reckons from the sizes stored in the types. The child type's x of 100
  // in a parent type 1000 wide becomes 200 when the parent is 2000 wide; in height 1500 / 500
  // triples 100 to 300.
  StandInDrawableType& parentType = AddType("Frame", NODE);
  parentType.width = 1000;
  parentType.height = 500;
  StandInDrawableType& childType = AddType("Part", NODE);
  childType.x = 100;
  childType.y = 100;
  childType.width = 200;
  childType.height = 100;
  StandInDrawableType& textType = AddType("Caption", TEXT_DRAWABLE);
  textType.x = 100;
  textType.y = 100;
  textType.width = 200;
  textType.height = 100;
  CDrawable* parent = Add(parentType, nullptr, {1000, 1000, 2000, 1500});
  struct Case {
    StandInDrawableType* type;
    std::uint32_t attach;
    std::int32_t typeX;
    bool centreX;
    CIntRect rect;
  } cases[] = {
      {&childType, 0x1111, 100, false, {100, 100, 300, 200}},    // keeps its relative place
      {&childType, 0x2222, 100, false, {1100, 1100, 1300, 1200}}, // keeps its bottom-right gap
      {&childType, 0, 100, false, {600, 600, 800, 700}},          // stays put on the canvas
      {&childType, 0x4444, 100, false, {200, 300, 600, 600}},     // grows in proportion
      {&childType, 0x4444, -50, false, {-100, 300, 300, 600}},    // a nearby edge, not a huge one
      {&childType, 0x1111, 100, true, {900, 100, 1100, 200}},     // stays centred
      {&textType, 0x4444, 100, false, {200, 300, 400, 400}},      // moves, keeping its size
  };
  const CIntRect grown{500, 500, 2500, 2000};
  for (const Case& c : cases) {
    // The type outlives the row, so all three settings are written each time; otherwise a value
    // from an earlier row would carry over.
    c.type->attach = c.attach;
    c.type->x = c.typeX;
    c.type->centreX = c.centreX;
    CDrawable* child = Add(*c.type, parent, {100, 100, 300, 200});
    CIntRect out;
    child->ComputeAttachedRect(grown, out);
    EXPECT_EQ(out, c.rect) << std::hex << c.attach;
    // Nothing changes while the parent keeps its rectangle.
    child->ComputeAttachedRect(parent->GetRect(), out);
    EXPECT_EQ(out, (CIntRect{100, 100, 300, 200}));
    // The child is taken out of the parent before it is deleted, so the parent is not left with a
    // pointer to a destroyed object.
    parent->RemoveAt(parent->Find(child));
    delete child;
  }
}

TEST_F(DrawableMoveTest, SettingARectangleWithChildrenReturnsThePreviousOneToRestoreIt) {
  StandInDrawableType& stretching = AddType("Stretching", NODE);
  // Top and bottom both hold to the parent's top, so the height stays, while left and right follow
  // their own sides and the width stretches. The parent gains 1000 in width, which moves the
  // child's right edge from 300 to 1300; the child's own gain then moves the grandchild's from 190
  // to 1190.
  stretching.attach = kAttachTopToTop | kAttachBottomToTop | kAttachLeftToLeft |
                      kAttachRightToRight;
  StandInDrawableType& linkType = AddType("Line", LINK);
  CDrawable* parent = AddBox(nullptr, {1000, 1000, 2000, 1500});
  CDrawable* child = Add(stretching, parent, {100, 100, 300, 200});
  CDrawable* grandChild = Add(stretching, child, {10, 10, 190, 90});
  CDrawable* link = Add(linkType, parent, {0, 0, 50, 50});
  CIntRect rect{500, 500, 2500, 2000};
  parent->SetRectWithChildren(rect);
  EXPECT_EQ(rect, (CIntRect{1000, 1000, 2000, 1500}));
  EXPECT_EQ(parent->GetRect(), (CIntRect{500, 500, 2500, 2000}));
  EXPECT_EQ(child->GetRect(), (CIntRect{100, 100, 1300, 200}));
  EXPECT_EQ(grandChild->GetRect(), (CIntRect{10, 10, 1190, 90}));
  // A link keeps its rectangle when the parent is resized.
  EXPECT_EQ(link->GetRect(), (CIntRect{0, 0, 50, 50}));
  parent->SetRectWithChildren(rect);
  EXPECT_EQ(parent->GetRect(), (CIntRect{1000, 1000, 2000, 1500}));
  EXPECT_EQ(child->GetRect(), (CIntRect{100, 100, 300, 200}));
  EXPECT_EQ(grandChild->GetRect(), (CIntRect{10, 10, 190, 90}));
}

TEST_F(DrawableMoveTest, AHandleDragTurnsATextDrawableByHalfItsMovement) {
  StandInDrawableType& textType = AddType("Caption", TEXT_DRAWABLE);
  auto* text = Add<StandInText>(textType, nullptr, {100, 100, 400, 200});
  const CGridSteps grid;
  const CGridSteps coarse{400, 400};
  // At a corner both movements count: (10 + 30) / 2 = 20. A left handle turns the other way, and
  // half of 41 becomes -21. The right middle handle uses only the vertical 30, giving 15. The
  // second number recorded depends on the grid: 0 without one, 1 with the default steps and 10
  // with steps of 400.
  text->ResizeByHandle(kHandleTopRight, 10, 30, &grid);
  text->ResizeByHandle(kHandleBottomLeft, 10, 31, nullptr);
  text->ResizeByHandle(kHandleRightMiddle, 10, 30, &coarse);
  using Turn = std::pair<std::int32_t, std::int32_t>;
  EXPECT_EQ(text->rotations, (std::vector<Turn>{{20, 1}, {-21, 0}, {15, 10}}));
  EXPECT_EQ(text->GetRect(), (CIntRect{100, 100, 400, 200}));
  CIntRect rect;
  // A text drawable reports its present rectangle whatever the drag, since its handles turn it
  // instead of resizing it.
  text->GetResizedRect(rect, kHandleBottomRight, 50, 50, nullptr);
  EXPECT_EQ(rect, text->GetRect());
}

TEST_F(DrawableMoveTest, ScalingIsAboutAnAbsolutePointChildrenIncluded) {
  CDrawable* box = AddBox(nullptr, {100, 100, 300, 200});
  CDrawable* child = AddBox(box, {10, 10, 21, 20});
  // Distances from the fixed point are scaled: the right edge is 200 away from x 100, becomes 400
  // away and lands on 500. The child is relative to its parent, so its coordinates are simply
  // multiplied, 21 to 42.
  box->ScaleAbout(2.0f, 100, 100);
  EXPECT_EQ(box->GetRect(), (CIntRect{100, 100, 500, 300}));
  EXPECT_EQ(child->GetRect(), (CIntRect{20, 20, 42, 40}));
  box->ScaleAbout(0.5f, 0, 0);
  EXPECT_EQ(box->GetRect(), (CIntRect{50, 50, 250, 150}));
  EXPECT_EQ(child->GetRect(), (CIntRect{10, 10, 21, 20}));
  // A factor that is not above zero changes nothing. NaN needs its own row because every ordered
  // comparison with it is false, so a guard testing only for zoom <= 0 would let it through.
  for (float zoom : {0.0f, -1.0f, std::nanf("")}) {
    box->ScaleAbout(zoom, 0, 0);
    EXPECT_EQ(box->GetRect(), (CIntRect{50, 50, 250, 150})) << zoom;
  }
}

TEST_F(DrawableMoveTest, ExtremeStoredCoordinatesSaturateInsteadOfOverflowing) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Restriction, ratio, centring and proportional attachment are all switched on together, so the
  // calls below run them on coordinates at both ends of the 32-bit range.
  StandInDrawableType& wild = AddType("Wild", NODE);
  wild.restrict = true;
  wild.keepRatio = true;
  wild.centreX = true;
  wild.attach = 0x4444;
  wild.x = kMin;
  wild.width = kMax;
  StandInDrawableType& frameType = AddType("WildFrame", NODE);
  frameType.width = 1;
  frameType.height = 1;
  CDrawable* parent = Add(frameType, nullptr, {kMax, kMin, kMax, kMax});
  CDrawable* child = Add(wild, parent, {kMin, kMin, kMax, kMax});
  const CGridSteps grid{kMax, kMax};

  // kMin + kMax is -1 and fits, while kMax + kMax does not and stays at kMax.
  child->MoveBy(kMax, kMax, nullptr, false, false);
  EXPECT_EQ(child->GetRect(), (CIntRect{-1, -1, kMax, kMax}));
  child->SetRect({kMin, kMin, kMax, kMax});
  std::int32_t dx = kMax, dy = kMin;
  child->SnapDragPosition(dx, dy, &grid, true);
  child->MoveBy(kMin, kMax, &grid, true, true);
  for (int code : {kHandleTopLeft, kHandleBottomRight, kHandleLeftMiddle, kHandleTopMiddle}) {
    CIntRect rect;
    child->ComputeResizedRect(rect, code, kMax, kMin, &grid);
    EXPECT_LE(rect.left, kMax);
  }
  CIntRect device;
  child->GetDeviceRect(device, 1.5f, kMax, kMin);
  EXPECT_EQ(device.right, kMax);
  CIntRect attached;
  child->ComputeAttachedRect({kMin, kMin, kMax, kMax}, attached);
  // While centreX is set, centring decides the horizontal position. It is switched off for one
  // call so that the proportional calculation gives the left edge, then on again for the rest.
  wild.centreX = false;
  child->ComputeAttachedRect({kMin, kMin, kMax, kMax}, attached);
  EXPECT_EQ(attached.left, kMin);  // (2^32 - 1) * -2^31 / 1, saturated
  wild.centreX = true;
  CIntRect huge{kMin, kMin, kMax, kMax};
  parent->SetRectWithChildren(huge);
  // The scaled coordinates lie far outside the 32-bit range, and converting such a float directly
  // to an integer would be undefined.
  child->ScaleAbout(1e30f, kMin, kMax);
  EXPECT_EQ(child->GetRect().right, kMax);
  CZOrderSet hits;
  parent->HitTest(kMin, kMax, hits);
  parent->CollectInArea(kMin, kMin, kMax, kMax, hits, nullptr);
  child->HitHandle(kMin, kMax);
  CIntRect extent;
  parent->UnionExtent(extent);
  EXPECT_EQ(extent.right, kMax);
}

// The scripts that geometry changes run, through a real interpreter.
class DrawableScriptTest : public DrawableMoveTest {
 protected:
  // Reading also takes the text away, so each check sees just what was printed since the previous
  // one.
  std::string Printed() { return scripts_.Printed(); }

 private:
  // Needs the script program of the base fixture, which is already constructed when this member is
  // initialised.
  testing::PrintingEventScripts scripts_{GetScriptProgram()};
};

TEST_F(DrawableScriptTest, ResizingRunsTheChildrensScriptsFirstAndMovingRunsNone) {
  StandInDrawableType& frameType = AddType("Frame", NODE);
  frameType.onResize = "print(\"frame\");";
  frameType.onMove = "print(\"frame moved\");";
  frameType.onRescale = "print(\"frame rescaled\");";
  StandInDrawableType& partType = AddType("Part", NODE);
  partType.onResize = "print(\"part\");";
  partType.onRescale = "print(\"part rescaled\");";
  StandInDrawableType& textType = AddType("Caption", TEXT_DRAWABLE);
  textType.onResize = "print(\"caption resized\");";
  // When its parent is resized, a text drawable runs its move script, not its resize script. Both
  // are set here, so the printed word shows which one was chosen.
  textType.onMove = "print(\"caption moved\");";
  CDrawable* frame = Add(frameType, nullptr, {1000, 1000, 2000, 1500});
  Add(partType, frame, {0, 0, 100, 100});
  Add(textType, frame, {0, 0, 100, 100});

  // The frame has a move script, yet MoveBy does not run it.
  frame->MoveBy(10, 10, nullptr, true, true);
  EXPECT_EQ(Printed(), "");
  frame->ResizeByHandle(kHandleBottomRight, 100, 100, nullptr);
  EXPECT_EQ(Printed(), "part caption moved frame ");
  EXPECT_EQ(frame->GetRect(), (CIntRect{1010, 1010, 2110, 1610}));
  CIntRect rect{0, 0, 5000, 5000};
  // Changes the frame and its children directly, without running any of their scripts.
  frame->SetRectWithChildren(rect);
  EXPECT_EQ(Printed(), "");
  // Rescaling runs a handler of its own, again child before parent; the caption has none and
  // prints nothing.
  frame->ScaleAbout(1.5f, 0, 0);
  EXPECT_EQ(Printed(), "part rescaled frame rescaled ");
}

}  // namespace
}  // namespace zarn
