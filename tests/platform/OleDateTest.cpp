/*
 * Checks OLE dates, where the whole part of a double counts days from 30 December 1899 and the
 * fraction is the time of day. Before day zero the fraction still runs forward, so the plain
 * number is not in time order; the linear form repairs that for arithmetic.
 */
#include "platform/OleDate.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(OleDate, LinearOrderAroundDayZero) {
  struct Case {
    double ole, linear;
  } cases[] = {{0.0, 0.0}, {1.25, 1.25}, {-1.25, -0.75}, {-2.5, -1.5}, {-1.0, -1.0}, {-0.25, 0.25}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(OleDateToLinear(c.ole), c.linear) << c.ole;
    // Between -1 and 0 the way back is not unique: -0.25 and 0.25 both mean six o'clock on day
    // zero, and the linear 0.25 returns as 0.25.
    if (c.ole <= -1.0 || c.ole >= 0) {
      EXPECT_DOUBLE_EQ(LinearToOleDate(c.linear), c.ole) << c.ole;
    }
  }
  EXPECT_DOUBLE_EQ(OleDateAddDays(-0.25, 1), 1.25);
  EXPECT_DOUBLE_EQ(OleDateAddDays(-1.25, 1), 0.25);
  // Linear -0.75 less one day is -1.75, which is day -2 with a quarter day: -2.25.
  EXPECT_DOUBLE_EQ(OleDateAddDays(-1.25, -1), -2.25);
}

TEST(OleDate, FieldsRoundTrip) {
  double date = 0;
  ASSERT_TRUE(OleDateFromFields(1899, 12, 29, 6, 0, 0, date));
  EXPECT_DOUBLE_EQ(date, -1.25);
  ASSERT_TRUE(OleDateFromFields(2000, 2, 29, 23, 59, 59, date));
  DateFields f;
  ASSERT_TRUE(OleDateToFields(date, f));
  EXPECT_EQ(f.year, 2000);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 23);
  EXPECT_EQ(f.minute, 59);
  EXPECT_EQ(f.second, 59);
  // Days of the week count from Sunday as 1.
  EXPECT_EQ(f.day_of_week, 3);  // a Tuesday
  EXPECT_EQ(f.day_of_year, 60);
  ASSERT_TRUE(OleDateToFields(-1.25, f));
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 6);
}

TEST(OleDate, HalfSecondsRoundToTheNearestSecond) {
  DateFields f;
  // Day 1.0 is midnight on 31 December 1899. Being 0.4 seconds short of it rounds up to that day;
  // 0.6 seconds short falls back to 23:59:59 on the day before.
  ASSERT_TRUE(OleDateToFields(1.0 - 0.4 / 86400.0, f));
  EXPECT_EQ(f.day, 31);  // 1 January 1900, midnight
  EXPECT_EQ(f.month, 12);
  ASSERT_TRUE(OleDateToFields(1.0 - 0.6 / 86400.0, f));
  EXPECT_EQ(f.hour, 23);
  EXPECT_EQ(f.second, 59);
}

TEST(OleDate, InvalidFieldsAndRangesAreRefused) {
  // A value no call here would produce, which shows afterwards that refused fields leave the
  // output alone.
  double date = 42;
  const int bad[][6] = {{2001, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},
                        {99, 1, 1, 0, 0, 0},    {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0},
                        {2000, 1, 1, 0, 0, 60}, {10000, 1, 1, 0, 0, 0}};
  for (const auto& b : bad) EXPECT_FALSE(OleDateFromFields(b[0], b[1], b[2], b[3], b[4], b[5], date));
  EXPECT_EQ(date, 42);
  DateFields f;
  EXPECT_FALSE(OleDateToFields(kMaxOleDate + 1, f));
  EXPECT_FALSE(OleDateToFields(kMinOleDate - 1, f));
  EXPECT_EQ(OleDateDisplayText(kMaxOleDate + 1), "");
}

TEST(OleDate, DisplayTextShowsOnlyWhatIsSet) {
  double date = 0;
  ASSERT_TRUE(OleDateFromFields(2026, 12, 18, 0, 0, 0, date));
  std::string day_only = OleDateDisplayText(date);
  EXPECT_NE(day_only.find("18"), std::string::npos);
  EXPECT_EQ(day_only.find(':'), std::string::npos);
  // Half a day on day zero is noon with no date part, so the year must not appear.
  std::string time_only = OleDateDisplayText(0.5);
  EXPECT_NE(time_only.find("12"), std::string::npos);
  EXPECT_EQ(time_only.find("1899"), std::string::npos);
  EXPECT_GT(OleDateDisplayText(date + 0.5).size(), day_only.size());
}

TEST(OleDate, NowIsARecentValidDate) {
  DateFields f;
  ASSERT_TRUE(OleDateToFields(OleDateNow(), f));
  EXPECT_GE(f.year, 2024);
}

}  // namespace
}  // namespace zarn
