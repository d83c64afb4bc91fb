// The shared geometry: grid snap, canvas clamp and the conversion by the float zoom.
#include "diagram/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zarn {
namespace {

// Checks the integer arithmetic that places drawables, mostly through tables of inputs and
// results. Snapping and clamping change a coordinate pair in place, while the zoom conversions and
// MulDivTrunc return a value. Results that do not fit in 32 bits are expected to stop at kMax or
// kMin, not to wrap.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(GeometryTest, SnapGoesToTheNearestLineWithHalfStepsUpAndNegativesDown) {
  struct Case {
    std::int32_t in, snappedX, snappedY;  // x steps 24, y steps 25
  } cases[] = {
      {0, 0, 0},    {11, 0, 0},     {12, 24, 0},     {13, 24, 25},   {37, 48, 25},
      {-12, 0, 0},  {-13, -24, -25}, {-37, -48, -25}, {kMax, kMax - 7, kMax},
  };
  const CGridSteps grid{24, 25};
  // One input feeds both axes, so a row compares an even step with an odd one: 12 is half of 24
  // and goes up, but is below half of 25 and goes to 0. For kMax, the nearest multiple of 25 lies
  // beyond the range, so y saturates.
  for (const Case& c : cases) {
    std::int32_t x = c.in, y = c.in;
    SnapToGrid(x, y, &grid);
    EXPECT_EQ(x, c.snappedX) << c.in;
    EXPECT_EQ(y, c.snappedY) << c.in;
  }
  std::int32_t x = 13, y = 13;
  SnapToGrid(x, y, nullptr);
  EXPECT_EQ(x, 13);
  // A step of zero or below leaves its axis alone, which also avoids a division by zero.
  const CGridSteps flat{0, -5};
  SnapToGrid(x, y, &flat);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 13);
}

TEST(GeometryTest, ClampKeepsTheRectangleOnTheCanvas) {
  struct Case {
    std::int32_t x, width, clamped;
  } cases[] = {
      {-5, 100, 0},       {0, 100, 0},           {19900, 100, 19900}, {19950, 100, 19900},
      {kMax, 100, 19900}, {-5, 30000, -10000},   {kMin, 10, 0},
  };
  // The far limit is 20000 minus the width. For a width of 30000 that is -10000, and it wins over
  // the limit at zero.
  for (const Case& c : cases) {
    std::int32_t x = c.x, y = c.x;
    ClampToCanvas(x, y, c.width, c.width);
    EXPECT_EQ(x, c.clamped) << c.x << " " << c.width;
    EXPECT_EQ(y, c.clamped) << c.x << " " << c.width;
  }
}

TEST(GeometryTest, ZoomTruncatesTheExactProductTowardZero) {
  struct Case {
    std::int64_t units;
    float zoom;
    std::int32_t result;
  } cases[] = {
      {37, 0.74f, 27},   {50, 0.74f, 37},     {-50, 0.74f, -37}, {3, 0.5f, 1},
      {-3, 0.5f, -1},    {20000, 1.5f, 30000},
      // 10 * 0.9f is 8.99999976: rounding the product to single precision would give 9.
      {10, 0.9f, 8},
      {kMax, 1.5f, kMax}, {kMax, -1.5f, kMin},
      {7, std::numeric_limits<float>::infinity(), kMax},
      {7, std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomUnits(c.units, c.zoom), c.result) << c.units;
  EXPECT_EQ(ModelToLogicalX(300, 0.5f), 150);
  EXPECT_EQ(ModelToLogicalY(300, 0.5f), -150);
  // The product -150.5 is truncated to 150 in size, and the sign flips because logical y points
  // up.
  EXPECT_EQ(ModelToLogicalY(-301, 0.5f), 150);
}

TEST(GeometryTest, LogicalUnitsGoBackToModelUnitsInSinglePrecision) {
  EXPECT_EQ(UnzoomUnits(37, 0.74f), 50) << "49 in double precision";
  EXPECT_EQ(UnzoomUnits(-37, 0.74f), -50);
  EXPECT_EQ(UnzoomUnits(14800, 0.74f), 20000);
  EXPECT_EQ(UnzoomUnits(75, 1.5f), 50);
  // A zoom of zero gives the largest value instead of a failure.
  EXPECT_EQ(UnzoomUnits(1, 0.0f), INT32_MAX);
}

TEST(GeometryTest, MulDivNeitherOverflowsNorRoundsAwayFromZero) {
  EXPECT_EQ(MulDivTrunc(-7, 3, 2), -10);
  EXPECT_EQ(MulDivTrunc(7, -3, 2), -10);
  // The product of the two factors exceeds 64 signed bits, yet the quotient 2147483647.5 fits once
  // truncated.
  EXPECT_EQ(MulDivTrunc(4294967295LL, 4294967295LL, 8589934590LL), 2147483647);
  EXPECT_EQ(MulDivTrunc(4294967295LL, 4294967295LL, 4), kMax);
  EXPECT_EQ(MulDivTrunc(-4294967295LL, 4294967295LL, 4), kMin);
}

}  // namespace
}  // namespace zarn
