// Drawables: the compass angle, points placed on the outline toward a neighbouring point, and
// points slid along it round the corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DrawableFixture.h"
#include "diagram/Drawable.h"
#include "diagram/Shape.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::StandInNode;

// Checks angles and the points where lines meet the outline of a node. Angles are measured from
// straight up in coordinates whose y grows downward, and run from 0 to below a full turn. Placing
// and sliding both take the point by reference and overwrite it, so the cases work on copies of
// their coordinates. The node's shape decides between a rectangular and an elliptic outline, but
// the two operations do not read its value in the same way.
TEST(Bearing, ZeroPointsUpAndTheAngleGrowsClockwise) {
  struct Case {
    double dx, dy, angle;
  } const cases[] = {
      {0, 0, 0},
      {0, -5, 0},
      {0, 5, std::numbers::pi},
      {5, 0, std::numbers::pi / 2},
      {-5, 0, 3 * std::numbers::pi / 2},
      {5, -5, std::numbers::pi / 4},
      {-5, -5, 7 * std::numbers::pi / 4},
      {-5, 5, 5 * std::numbers::pi / 4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Bearing(c.dx, c.dy), c.angle, 1e-8) << c.dx << ", " << c.dy;
}

class DrawableOutlineTest : public DrawableFixture {
 protected:
  // Absolute {100, 100, 400, 300} either at the top level or inside a parent at (1000, 1000).
  StandInNode* AddNode(const CShape* shape, bool nested = false) {
    // Nesting shifts the node by 1000 on the canvas, so the same case must give the same point
    // plus 1000 in x and y.
    CInstance* parent = nested ? AddBox(nullptr, {1000, 1000, 2000, 2000}) : nullptr;
    auto* node = Add<StandInNode>(*boxType, parent, {100, 100, 400, 300});
    node->shape = shape;
    return node;
  }
  // The number picks the outline. Placing treats only 1 as rectangular, sliding treats only 0 as
  // elliptic, so a shape with 2 is elliptic for the one and rectangular for the other. A null
  // shape is rectangular for both.
  CShape rounded{"Oval", 0};
  CShape square{"Box", 1};
  CShape other{"Odd", 2};
};

TEST_F(DrawableOutlineTest, PlacedWhereTheLineTowardTheTargetLeavesTheRectangle) {
  struct Case {
    const char* what;
    std::int32_t x, y, tx, ty;
    bool keepInside;
    std::int32_t wantX, wantY;
  } const cases[] = {
      {"straight right leaves through the side", 250, 200, 1000, 200, false, 400, 200},
      {"straight left", 250, 200, -1000, 200, false, 100, 200},
      {"straight above leaves through the top at the same x", 250, 200, 250, -500, false, 250,
       100},
      {"diagonal through the bottom", 250, 200, 550, 500, false, 350, 300},
      {"shallow through the left side", 250, 200, -50, 250, false, 100, 225},
      {"a point outside is brought onto the rectangle first", 50, 350, 1000, 300, false, 400, 300},
      {"kept inside stays", 250, 200, 1000, 200, true, 250, 200},
      {"kept inside, from outside, to the nearest point", 50, 350, 1000, 200, true, 100, 300},
  };
  CDrawable* node = AddNode(nullptr);
  for (const Case& c : cases) {
    std::int32_t x = c.x;
    std::int32_t y = c.y;
    // The point moves along the line to the target until it reaches an edge. From (250, 200)
    // toward (550, 500) the slope is 1, so the bottom at y 300 is met at x 350. Toward (-50, 250)
    // the left side is 150 away and y rises by 50 * 150 / 300 = 25, to 225. With keepInside set, a
    // point already inside is left alone.
    node->PlaceOnBorder(x, y, c.tx, c.ty, c.keepInside);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}

TEST_F(DrawableOutlineTest, RoundedNodesMoveThePointOntoTheInscribedEllipse) {
  struct Case {
    const char* what;
    const CShape* shape;
    bool nested;
    std::int32_t x, y, tx, ty, wantX, wantY;
  } const cases[] = {
      {"rectangular shape", &square, false, 250, 200, 550, 500, 350, 300},
      {"no shape", nullptr, false, 250, 200, 550, 500, 350, 300},
      {"elliptic shape, bottom edge", &rounded, false, 250, 200, 550, 500, 321, 293},
      {"any value but 1 is elliptic", &other, false, 250, 200, 550, 500, 321, 293},
      {"inside a parent", &rounded, true, 1250, 1200, 1550, 1500, 1321, 1293},
      {"through the side at the widest point", &rounded, false, 250, 200, 1000, 200, 400, 200},
  };
  for (const Case& c : cases) {
    CDrawable* node = AddNode(c.shape, c.nested);
    std::int32_t x = c.x;
    std::int32_t y = c.y;
    // The rectangle is used first, giving (350, 300) in the diagonal case, and an elliptic outline
    // then draws that point inward to (321, 293). At (400, 200) ellipse and rectangle touch, so
    // nothing changes.
    node->PlaceOnBorder(x, y, c.tx, c.ty, false);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}

TEST_F(DrawableOutlineTest, AnEllipseWhoseCentreRoundsAwayFromAnEdgeStillGivesAPointOnIt) {
  // Left of the origin the centre rounds toward the right, one unit farther from the left
  // edge than the half width: the ratio for the arc sine passes 1.
  auto* node = Add<StandInNode>(*boxType, nullptr, {-300, 100, 0, 300});
  node->shape = &rounded;
  std::int32_t x = -300;
  std::int32_t y = 200;
  node->PlaceOnBorder(x, y, -300, -500, false);
  // The arc sine of a ratio above 1 is NaN, which has no integer value, so an exact coordinate
  // here shows that the ratio is kept in range.
  EXPECT_EQ(x, -300);
  EXPECT_EQ(y, 200);
}

TEST_F(DrawableOutlineTest, ATargetFarOffTheCanvasNearlyLevelStaysOnTheRectangle) {
  CDrawable* node = AddBox(nullptr, {-2000000000, -2000000000, 2000000000, 2000000000});
  std::int32_t x = -2000000000;
  std::int32_t y = 2000000000;
  // The horizontal distance is 4000000000, more than 32 bits with a sign can hold, while the
  // vertical one is just 1. The differences therefore need a wider type.
  node->PlaceOnBorder(x, y, 2000000000, 1999999999, false);
  EXPECT_EQ(x, 2000000000);
  EXPECT_NEAR(y, 1999999999, 2);
}

// The sign of the distance follows the axes, not a direction of turn: positive is rightward on top
// and bottom, downward on the sides. What is left past a corner continues on the next edge: 390 +
// 30 passes 400 by 20, so the point ends 20 below the top at (400, 120).
TEST_F(DrawableOutlineTest, SlidingGoesOnRoundTheCornerItPasses) {
  struct Case {
    const char* what;
    std::int32_t x, y, distance, wantX, wantY;
  } const cases[] = {
      {"top, rightward past the corner, down the right side", 390, 100, 30, 400, 120},
      {"top, leftward, down the left side", 110, 100, -30, 100, 120},
      {"bottom, rightward, up the right side", 390, 300, 30, 400, 280},
      {"bottom, leftward, up the left side", 110, 300, -30, 100, 280},
      {"left, upward, along the top", 100, 110, -30, 120, 100},
      {"left, downward, along the bottom", 100, 290, 30, 120, 300},
      {"right, upward, back along the top", 400, 110, -30, 380, 100},
      {"right, downward, back along the bottom", 400, 290, 30, 380, 300},
      {"along an edge", 200, 100, 50, 250, 100},
  };
  // Only the value 0 makes a slide elliptic.
  const CShape* const shapes[] = {nullptr, &square, &other};
  for (const CShape* shape : shapes) {
    CDrawable* node = AddNode(shape);
    for (const Case& c : cases) {
      std::int32_t x = c.x;
      std::int32_t y = c.y;
      node->SlideAlongBorder(x, y, c.distance);
      EXPECT_EQ(x, c.wantX) << c.what;
      EXPECT_EQ(y, c.wantY) << c.what;
    }
  }
}

TEST_F(DrawableOutlineTest, SlidingAlongAnEllipseTurnsByTheDistanceOverHalfTheCircumference) {
  CDrawable* node = AddNode(&rounded);
  std::int32_t x = 250;
  std::int32_t y = 100;
  // A zero distance must return the same point, so converting to an angle and back may not shift
  // it.
  node->SlideAlongBorder(x, y, 0);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 100);
  // Half the circumference is 125 * 2pi; the turn is 100 / that * 7.2 radians, anticlockwise.
  node->SlideAlongBorder(x, y, 100);
  // The turn is about 0.917. Its sine, 0.794, times the half width 150 gives 119, so x is 250 -
  // 119 = 131. Its cosine, 0.608, times 100 is cut to 60, so y is 200 - 60 = 140. A positive
  // distance thus goes left from the top here, but right on a rectangle.
  EXPECT_EQ(x, 131);
  EXPECT_EQ(y, 140);
}

TEST_F(DrawableOutlineTest, AnEllipseWithoutSizeSlidesToItsCentre) {
  // With no width or height the circumference is zero, so there is no meaningful turn to derive
  // from the distance, and the centre is the only point left.
  auto* node = Add<StandInNode>(*boxType, nullptr, {200, 200, 200, 200});
  node->shape = &rounded;
  std::int32_t x = 500;
  std::int32_t y = 500;
  node->SlideAlongBorder(x, y, 40);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
}

}  // namespace
}  // namespace zarn
