// Links: construction from the LINK type, setting, inserting and deleting points, hits of
// segments and points, the decorator lists, and the length and rectangle.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "LinkFixture.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

using testing::LinkFixture;

std::vector<CPoint> Points(const CLink& link) { return link.GetPoints(); }

class LinkTest : public LinkFixture {};

TEST_F(LinkTest, ANewLinkTakesTheTypesStylesAndEndFlagsAndStartsAtItsParent) {
  CMetaLink type("Arrow", nullptr, this, TableOf(LINK));
  type.SetStyles(4, 0x12, 8);
  // The link is declared after its type, so it is destroyed first and does not outlive the type it
  // was made from.
  auto link = std::make_unique<CLink>(&type, diagram.get(), &owner);
  // Even an unplaced link has two points, both at the origin, and the diagram rather than null at
  // each end.
  EXPECT_EQ(Points(*link), (std::vector<CPoint>{{0, 0}, {0, 0}}));
  EXPECT_EQ(link->GetLinkSource(), diagram.get());
  EXPECT_EQ(link->GetLinkDestination(), diagram.get());
  EXPECT_EQ(link->GetZ2(), 0);
  int line = 0, source = 0, destination = 0;
  link->GetStyles(line, source, destination);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(source, 0x12);
  EXPECT_EQ(destination, 8);
  for (LinkEnd end : {LinkEnd::kSource, LinkEnd::kDestination}) {
    EXPECT_TRUE(link->GetEndFlag(end, LinkEndFlag::kStick));
    EXPECT_TRUE(link->GetEndFlag(end, LinkEndFlag::kRestrict));
  }
}

TEST_F(LinkTest, TheRegisteredSlotMakesLinks) {
  // The factory table is shared with other tests. The old entry is put back right after the one
  // use, before the first assertion that could leave the test early.
  const InstanceFactory previous = GetInstanceFactory(LINK);
  RegisterLinkInstances();
  CMetaLink type("Arrow", nullptr, this, TableOf(LINK));
  std::unique_ptr<CInstance> made(type.CreateInstance(diagram.get(), diagram.get()));
  SetInstanceFactory(LINK, previous);
  CLink* link = CLink::From(made.get());
  ASSERT_NE(link, nullptr);
  CDrawable* box = AddBox(nullptr, {0, 0, 100, 100});
  // Passing null keeps the end that is there, here the parent diagram the link was made with.
  ASSERT_TRUE(link->SetPoints({{50, 50}, {500, 50}}, box, nullptr));
  EXPECT_EQ(link->GetLinkSource(), box);
  EXPECT_EQ(link->GetLinkDestination(), diagram.get());
}

TEST_F(LinkTest, SetPointsRefusesTooFewPointsAndEndsOnLinksAfterTakingThePoints) {
  CDrawable* box = AddBox(nullptr, {0, 0, 100, 100});
  CLink* link = AddLink({{10, 10}, {200, 10}}, box, box);
  // Too few points are refused with the old points kept, unlike a refused end, which still leaves
  // the new points stored.
  EXPECT_FALSE(link->SetPoints({{1, 1}}, nullptr, nullptr));
  EXPECT_EQ(Points(*link), (std::vector<CPoint>{{10, 10}, {200, 10}}));

  CLink* other = AddLink({{0, 500}, {100, 500}});
  CDrawable* label = AddBox(other, {0, 0, 10, 10});
  for (CInstance* refused : {static_cast<CInstance*>(other), static_cast<CInstance*>(label)}) {
    EXPECT_FALSE(link->SetPoints({{0, 0}, {0, 300}, {400, 300}}, refused, nullptr));
    // The points are in place and measured; the refused end is not taken.
    EXPECT_EQ(Points(*link), (std::vector<CPoint>{{0, 0}, {0, 300}, {400, 300}}));
    EXPECT_EQ(link->GetLength(), 700);
    EXPECT_EQ(link->GetLinkSource(), box);
  }
}

TEST_F(LinkTest, GetPointCountsFromZeroWithMinusOneForTheLastAndRefusesOthers) {
  CLink* link = AddLink({{1, 2}, {3, 4}, {5, 6}});
  struct Case {
    int index;
    bool found;
    CPoint point;
  } cases[] = {{0, true, {1, 2}}, {2, true, {5, 6}}, {-1, true, {5, 6}},
               {3, false, {}},    {-2, false, {}},   {std::numeric_limits<int>::min(), false, {}}};
  for (const Case& c : cases) {
    CPoint got{-9, -9};
    EXPECT_EQ(link->GetPoint(c.index, got.x, got.y), c.found) << c.index;
    if (c.found) {
      EXPECT_EQ(got, c.point) << c.index;
    }
  }
}

TEST_F(LinkTest, InsertingClampsTheSegmentSnapsAndStopsAtTheTypesMaximum) {
  struct Case {
    const char* what;
    // Segments count from 1, and values out of range are clamped: 0 becomes 1, and 7 becomes 2 on
    // this link of two segments. With -1 the segment is searched for at the point itself, with the
    // first as a fallback.
    int segment;
    CPoint at;
    std::vector<CPoint> after;
  } cases[] = {
      {"segment 0 is the first", 0, {50, 50}, {{0, 0}, {50, 50}, {100, 0}, {200, 0}}},
      {"beyond the last is the last", 7, {150, 50}, {{0, 0}, {100, 0}, {150, 50}, {200, 0}}},
      {"-1 the segment hit", -1, {160, 4}, {{0, 0}, {100, 0}, {160, 4}, {200, 0}}},
      {"-1 missing both is the first", -1, {900, 900}, {{0, 0}, {900, 900}, {100, 0}, {200, 0}}},
  };
  for (const Case& c : cases) {
    CLink* link = AddLink({{0, 0}, {100, 0}, {200, 0}});
    EXPECT_TRUE(link->InsertPoint(c.at.x, c.at.y, c.segment, nullptr)) << c.what;
    EXPECT_EQ(Points(*link), c.after) << c.what;
  }
  const CGridSteps grid;
  CLink* snapped = AddLink({{0, 0}, {100, 0}});
  EXPECT_TRUE(snapped->InsertPoint(37, 12, 1, &grid));
  EXPECT_EQ(Points(*snapped)[1], (CPoint{25, 0}));

  std::vector<CPoint> full;
  // Filling the link to the type's maximum makes the next insertion the one that is refused;
  // points and rectangle must then be unchanged.
  for (int i = 0; i < CMetaLink::kDefaultMaxPoints; ++i) full.push_back({i * 10, 0});
  CLink* link = AddLink(full);
  const CIntRect rect = link->GetRect();
  EXPECT_FALSE(link->InsertPoint(15, 0, 2, nullptr));
  EXPECT_EQ(Points(*link), full);
  EXPECT_EQ(link->GetRect(), rect);
}

TEST_F(LinkTest, DeletingClampsToTheInnerPointsAndNeverRemovesAnEnd) {
  const std::vector<CPoint> four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  struct Case {
    const char* what;
    std::vector<CPoint> before;
    int point;
    // This place matters when point is -1. The nearest point is then clamped to 2 up to N - 1 like
    // a given number, so a hit on the first point removes the second.
    CPoint near;
    std::vector<CPoint> after;
  } cases[] = {
      {"1 removes point 2", four, 1, {}, {{0, 0}, {20, 0}, {30, 0}}},
      {"N removes point N - 1", four, 4, {}, {{0, 0}, {10, 0}, {30, 0}}},
      {"-1 the nearest", four, -1, {19, 3}, {{0, 0}, {10, 0}, {30, 0}}},
      {"-1 nearest to an end takes its neighbour", {{0, 0}, {10, 0}, {20, 0}}, -1, {0, 0},
       {{0, 0}, {20, 0}}},
      {"two points stay", {{0, 0}, {10, 0}}, 1, {}, {{0, 0}, {10, 0}}},
      {"two points stay with -1", {{0, 0}, {10, 0}}, -1, {10, 0}, {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    CLink* link = AddLink(c.before);
    // The call succeeds even when just two points are left and nothing can be removed, so true
    // does not mean that a point has gone.
    EXPECT_TRUE(link->DeletePoint(c.near.x, c.near.y, c.point)) << c.what;
    EXPECT_EQ(Points(*link), c.after) << c.what;
  }
}

TEST_F(LinkTest, SegmentAndPointHitsSearchFromTheLastWithinTenUnits) {
  // A right angle, then a diagonal back across the first segment's end.
  CLink* link = AddLink({{0, 0}, {100, 0}, {100, 100}, {0, 200}});
  struct Case {
    CPoint at;
    // Ten units still hit and eleven miss, measured along an axis: (50, 139) is about 7.8 from the
    // diagonal at right angles but 11 from it along y, and so misses. (100, 0) lies on segments 1
    // and 2 and gives 2, the later one.
    int segment;
    // The tolerance applies to x and y separately, so (-10, -10) hits point 1 though it is 14
    // units away.
    int point;
    // The nearest point goes by the sum of the x and y distances. From (200, 200) points 3 and 4
    // are both 200 away by that measure, and the later one, 4, wins.
    int nearest;
  } cases[] = {
      {{50, 10}, 1, 0, 2},     {{50, 11}, 0, 0, 2},      {{-10, -10}, 1, 1, 1},
      {{-11, 0}, 0, 0, 1},     {{100, 0}, 2, 2, 2},      {{110, 50}, 2, 0, 3},
      {{50, 150}, 3, 0, 4},    {{50, 139}, 0, 0, 3},     {{95, 105}, 3, 3, 3},
      {{200, 200}, 0, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(link->HitSegment(c.at.x, c.at.y), c.segment) << c.at.x << "," << c.at.y;
    EXPECT_EQ(link->HitPoint(c.at.x, c.at.y), c.point) << c.at.x << "," << c.at.y;
    EXPECT_EQ(link->NearestPoint(c.at.x, c.at.y), c.nearest) << c.at.x << "," << c.at.y;
    EXPECT_EQ(link->HitHandle(c.at.x, c.at.y), c.point);
  }
  // Among points at the same distance the later one wins.
  CLink* even = AddLink({{0, 0}, {20, 0}});
  EXPECT_EQ(even->NearestPoint(10, 0), 2);
}

TEST_F(LinkTest, DiagramHitsTakeALinkOnlyWhereItsLineIs) {
  CLink* link = AddLink({{0, 0}, {1000, 1000}});
  CZOrderSet hits;
  link->HitTest(500, 505, hits);
  EXPECT_EQ(hits.GetCount(), 1);
  CZOrderSet missed;
  // This place is inside the link's rectangle but far from its line, so it is no hit.
  link->HitTest(900, 100, missed);
  EXPECT_EQ(missed.GetCount(), 0);
}

TEST_F(LinkTest, DecoratorsAreAddedCountedAndRemovedByListStyleAndCentring) {
  CLink* link = AddLink({{100, 100}, {500, 100}});
  ASSERT_TRUE(link->AddDecorator(1, DECOR_ARROW, 20, 10, 0));
  ASSERT_TRUE(link->AddDecorator(1 | 2, DECOR_DOT, 20, 15, 0));
  ASSERT_TRUE(link->AddDecorator(0, DECOR_CROW, 20, 30, 0));
  ASSERT_TRUE(link->AddDecorator(1, DECOR_ARROW, 20, 10, 5));
  struct Count {
    // Flag 1 selects the source list and flag 2 the centred decorators, so 1 counts the two arrows
    // but not the centred dot, which needs 3.
    int flags, style, count;
  } counts[] = {{1, DECOR_ANY, 2}, {1, DECOR_ARROW, 2}, {3, DECOR_ANY, 1}, {3, DECOR_ARROW, 0},
                {0, DECOR_ANY, 1}, {0, DECOR_ARROW, 0}, {2, DECOR_ANY, 0}};
  for (const Count& c : counts) {
    int count = -1;
    link->CountDecorators(c.flags, c.style, count);
    EXPECT_EQ(count, c.count) << c.flags << " " << c.style;
  }
  // The widest decorator of either list widens the rectangle.
  EXPECT_EQ(link->GetRect(), (CIntRect{70, 70, 530, 130}));
  EXPECT_FALSE(link->RemoveDecorator(1, DECOR_CROW));
  EXPECT_TRUE(link->RemoveDecorator(0, DECOR_ANY));
  // Once the crow's foot of width 30 is gone, the dot's 15 is the largest width, and the margin
  // shrinks to match.
  EXPECT_EQ(link->GetRect(), (CIntRect{85, 85, 515, 115}));
  // One call removes one decorator, the first that matches: the arrow without a gap goes and the
  // one with gap 5 stays.
  EXPECT_TRUE(link->RemoveDecorator(1, DECOR_ARROW));
  ASSERT_EQ(link->GetDecorators(true).size(), 2u);
  EXPECT_EQ(link->GetDecorators(true)[1]->GetGap(), 5);
  link->ScaleEndDecorators(LinkEnd::kSource, 2.0f);
  EXPECT_EQ(link->GetDecorators(true)[0]->GetWidth(), 30);
  EXPECT_EQ(link->GetRect(), (CIntRect{70, 70, 530, 130}));
  link->ClearDecorators(true);
  EXPECT_TRUE(link->GetDecorators(true).empty());
  EXPECT_EQ(link->GetRect(), (CIntRect{100, 100, 500, 100}));
}

TEST_F(LinkTest, TheLengthSumsTheSegmentsInSixtyFourBits) {
  struct Case {
    const char* what;
    std::vector<CPoint> points;
    // In the first case the segments are 30 and 50, the root of 40 * 40 + 30 * 30, which makes 80.
    // In the last each of the two segments is 4294967295 long, so the sum is held at the largest
    // 32-bit value.
    std::int32_t length;
    CIntRect rect;
  } cases[] = {
      {"axis and diagonal", {{0, 0}, {0, 30}, {40, 60}}, 80, {0, 0, 40, 60}},
      {"a truncated root", {{0, 0}, {1, 1}}, 1, {0, 0, 1, 1}},
      {"backwards", {{500, 400}, {100, 100}}, 500, {100, 100, 500, 400}},
      {"the widest stored span", {{std::numeric_limits<std::int32_t>::min(), 0},
                                  {std::numeric_limits<std::int32_t>::max(), 0},
                                  {std::numeric_limits<std::int32_t>::min(), 0}},
       std::numeric_limits<std::int32_t>::max(),
       {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 0}},
  };
  for (const Case& c : cases) {
    CLink* link = AddLink(c.points);
    EXPECT_EQ(link->GetLength(), c.length) << c.what;
    EXPECT_EQ(link->GetRect(), c.rect) << c.what;
  }
}

}  // namespace
}  // namespace zarn
