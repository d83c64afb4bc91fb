// Links: points along the path, the decorators stacked from the ends and the middle, crow's
// toes on a stuck end's outline, the line-style zones and the label anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "LinkFixture.h"
#include "diagram/Link.h"

namespace zarn {
namespace {

constexpr double kPi = std::numbers::pi;

class LinkLayoutTest : public testing::LinkFixture {};

TEST_F(LinkLayoutTest, PointsAlongThePathAreFoundOnTheFirstSegmentThatReachesThem) {
  CLink* link = AddLink({{0, 0}, {100, 0}, {100, 100}, {130, 140}});
  ASSERT_EQ(link->GetLength(), 250);
  // 225 lies 25 back from (130, 140) toward (100, 100); the cosine of that angle comes out a
  // hair under 0.6, so the 15 units across truncate to 14.
  struct Case {
    std::int64_t d;
    int segment;
    CPoint at;
  } cases[] = {{0, 0, {0, 0}},       {50, 0, {50, 0}},      {100, 0, {100, 0}},
               {150, 1, {100, 50}},  {200, 1, {100, 100}},  {225, 2, {116, 120}},
               {250, 2, {130, 140}}, {-1, -1, {}},          {251, -1, {}}};
  for (const Case& c : cases) {
    CPoint at{-1, -1};
    EXPECT_EQ(link->PointAtDistance(c.d, at.x, at.y), c.segment) << c.d;
    if (c.segment >= 0) {
      EXPECT_EQ(at, c.at) << c.d;
    }
  }
  // Off the axes each coordinate is truncated toward the start.
  CPoint along;
  PointAlong({0, 0}, {-30, 40}, 7, along.x, along.y);
  EXPECT_EQ(along, (CPoint{-4, 5}));
}

TEST_F(LinkLayoutTest, DecoratorsStackFromTheirEndsAndFromTheMiddle) {
  CLink* link = AddLink({{0, 0}, {1000, 0}});
  link->AddDecorator(1, DECOR_ARROW, 20, 10, 0);
  link->AddDecorator(1, DECOR_LINE, 10, 10, 5);
  link->AddDecorator(1 | 2, DECOR_DOT, 20, 10, 10);
  link->AddDecorator(1 | 2, DECOR_DOT, 20, 10, 0);
  link->AddDecorator(0, DECOR_D_ARROW, 30, 10, 4);
  link->AddDecorator(0 | 2, DECOR_DIAMOND, 25, 10, 10);
  link->AddDecorator(1, DECOR_I, 10, 10, 2000);  // lies beyond the path
  struct Case {
    bool sourceEnd;
    std::size_t index;
    bool placed;
    CPoint anchor;
    double bearing;
  } cases[] = {
      {true, 0, true, {20, 0}, kPi / 2},        // gap + length from the end
      {true, 1, true, {65, 0}, kPi / 2},        // after twice the first's length and its gap
      {true, 2, true, {490, 0}, kPi / 2},       // from the middle toward the source
      {true, 3, true, {450, 0}, kPi / 2},
      {true, 4, false, {}, 0},
      {false, 0, true, {966, 0}, 3 * kPi / 2},  // reversed: pointing away from the destination
      {false, 1, true, {510, 0}, 3 * kPi / 2},
  };
  for (const Case& c : cases) {
    const CLinkDecorator& decorator = *link->GetDecorators(c.sourceEnd)[c.index];
    EXPECT_EQ(decorator.IsPlaced(), c.placed) << c.sourceEnd << c.index;
    if (!c.placed) continue;
    EXPECT_EQ((CPoint{decorator.GetAnchorX(), decorator.GetAnchorY()}), c.anchor)
        << c.sourceEnd << c.index;
    EXPECT_NEAR(decorator.GetCos(), std::cos(c.bearing), 1e-9) << c.sourceEnd << c.index;
    EXPECT_NEAR(decorator.GetSin(), std::sin(c.bearing), 1e-9) << c.sourceEnd << c.index;
  }
}

TEST_F(LinkLayoutTest, ACrowAtAStuckEndPutsItsToesOnTheShapesOutline) {
  CDrawable* box = AddBox(nullptr, {0, 0, 400, 400});
  CLink* link = AddLink({{400, 200}, {1400, 200}}, box, nullptr);
  link->AddDecorator(1, DECOR_CROW, 20, 15, 0);
  link->AddDecorator(0, DECOR_CROW, 20, 15, 0);  // its end is the diagram
  const CLinkDecorator& stuck = *link->GetDecorators(true)[0];
  ASSERT_TRUE(stuck.IsOnOutline());
  std::int32_t toes[4];
  stuck.GetToes(toes[0], toes[1], toes[2], toes[3]);
  EXPECT_EQ(std::vector<std::int32_t>(toes, toes + 4),
            (std::vector<std::int32_t>{400, 185, 400, 215}));
  EXPECT_FALSE(link->GetDecorators(false)[0]->IsOnOutline());
  link->SetEndFlag(LinkEnd::kSource, LinkEndFlag::kStick, false);
  link->MovePoint(2, 0, 0, nullptr, false, 0, 0);
  EXPECT_FALSE(stuck.IsOnOutline());
}

TEST_F(LinkLayoutTest, TheEndZonesReachTheMiddleOrAQuarterWithTheShortBit) {
  CLink* link = AddLink({{0, 0}, {60, 0}, {60, 40}});
  struct Case {
    int source, destination;
    CLink::Zone sourceZone, destinationZone;
  } cases[] = {
      {1, 1, {0, 50, 0}, {0, 50, 0}},
      {0x11, 1, {0, 25, 0}, {0, 50, 0}},
      {1, 0x14, {0, 50, 0}, {1, 60, 15}},
  };
  for (const Case& c : cases) {
    link->SetStyles(1, c.source, c.destination);
    const CLink::Zone& source = link->GetZone(LinkEnd::kSource);
    const CLink::Zone& destination = link->GetZone(LinkEnd::kDestination);
    EXPECT_EQ(std::vector<std::int32_t>({source.segment, source.x, source.y}),
              std::vector<std::int32_t>({c.sourceZone.segment, c.sourceZone.x, c.sourceZone.y}))
        << c.source;
    EXPECT_EQ(std::vector<std::int32_t>({destination.segment, destination.x, destination.y}),
              std::vector<std::int32_t>(
                  {c.destinationZone.segment, c.destinationZone.x, c.destinationZone.y}))
        << c.destination;
  }
}

TEST_F(LinkLayoutTest, LabelAnchorsLieBesideTheEndsAndAtTheMiddleRelativeToTheTopLeft) {
  struct Case {
    const char* what;
    std::vector<CPoint> points;
    CPoint start, end, middle;
  } cases[] = {
      // Running right to left, the start's neighbour is to its left: 200 units left of it.
      {"right to left", {{1000, 500}, {200, 500}}, {600, -70}, {20, -70}, {400, 0}},
      {"downward", {{100, 100}, {100, 900}}, {20, 20}, {20, 730}, {0, 400}},
      {"three points", {{0, 0}, {300, 300}, {600, 0}}, {20, 20}, {400, 20}, {300, 300}},
      {"four points", {{0, 0}, {100, 0}, {100, 101}, {0, 101}}, {20, -70}, {20, 31}, {100, 50}},
  };
  for (const Case& c : cases) {
    CLink* link = AddLink(c.points);
    CPoint start, end, middle;
    link->GetLabelAnchor(LinkLabelAnchor::kStart, start.x, start.y);
    link->GetLabelAnchor(LinkLabelAnchor::kEnd, end.x, end.y);
    link->GetLabelAnchor(LinkLabelAnchor::kMiddle, middle.x, middle.y);
    EXPECT_EQ(start, c.start) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
    EXPECT_EQ(middle, c.middle) << c.what;
  }
  CLink* link = AddLink({{0, 0}, {10, 10}});
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(link->GetEndLabelAnchor(2, x, y));
  EXPECT_FALSE(link->GetEndLabelAnchor(-2, x, y));
}

}  // namespace
}  // namespace zarn
