// OLE Automation dates: a double counting days since 30 December 1899, its fraction the time
// of day. Before that day the whole part counts back while the fraction still counts forward
// (-1.25 is 29 December 1899, 06:00), so ordering and arithmetic go through the linear value.
#pragma once

#include <string>

namespace zarn {

struct DateFields {
  int year = 0;
  int month = 0;      // 1..12
  int day = 0;        // 1..31
  int hour = 0;       // 0..23
  int minute = 0;     // 0..59
  int second = 0;     // 0..59
  int day_of_week = 0;  // 1 = Sunday .. 7 = Saturday
  int day_of_year = 0;  // 1..366
};

// The dates this helper accepts: 1 January 100 to 31 December 9999.
inline constexpr double kMinOleDate = -657434.0;
inline constexpr double kMaxOleDate = 2958465.999988426;

// The continuous value in which one unit is one day and the order is the calendar's.
double OleDateToLinear(double date);
double LinearToOleDate(double linear);

// Adds `days` (a fraction allowed) to a date, in linear time.
double OleDateAddDays(double date, double days);

// False when a field is out of range (or the day is not in the month); `out` is then untouched.
bool OleDateFromFields(int year, int month, int day, int hour, int minute, int second,
                       double& out);
// Rounds to the nearest second. False when the date is outside the accepted range.
bool OleDateToFields(double date, DateFields& out);

// The local date and time now, to the second.
double OleDateNow();

// The display text in the user's locale: the date alone when the time is midnight, the time
// alone on day 0, else both. Empty when the date is out of range.
std::string OleDateDisplayText(double date);

}  // namespace zarn
