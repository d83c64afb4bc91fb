/*
 * Converts between calendar fields and day-count doubles and renders such a date as text in the
 * user's time locale. Adding days and splitting into fields first go through OleDateToLinear,
 * because before day 0 the stored double does not grow steadily with time; LinearToOleDate turns
 * results back. The display text is built on the fields that OleDateToFields yields.
 */
#include "platform/OleDate.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace zarn {
namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);

// NaN fails both comparisons, so it counts as out of range.
bool InRange(double date) { return date >= kMinOleDate && date <= kMaxOleDate; }

locale_t UserTimeLocale() {
  // Built on the first call and kept for the life of the process. An environment naming an
  // unusable locale falls back to "C".
  static locale_t user = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }();
  return user;
}

bool UserLocaleIsC() {
  const char* name = nl_langinfo_l(D_FMT, UserTimeLocale());
  // Goes by the date pattern, not the locale's name, so any locale with this same pattern counts.
  return name && std::string(name) == "%m/%d/%y";
}

std::string Strftime(const char* format, const std::tm& tm) {
  char buffer[128];
  size_t n = strftime_l(buffer, sizeof buffer, format, &tm, UserTimeLocale());
  // strftime_l returns 0 when the text does not fit the buffer, which gives an empty string.
  return std::string(buffer, n);
}

}  // namespace

double OleDateToLinear(double date) {
  double whole = std::trunc(date);
  // For -1.25 the whole part is -1 and the fraction 0.25, giving -0.75.
  return whole + std::fabs(date - whole);
}

double LinearToOleDate(double linear) {
  double day = std::floor(linear);
  double time = linear - day;
  // The inverse: -0.75 floors to day -1 with time 0.25, and subtracting the time gives -1.25.
  return day < 0 && time > 0 ? day - time : day + time;
}

double OleDateAddDays(double date, double days) {
  return LinearToOleDate(OleDateToLinear(date) + days);
}

bool OleDateFromFields(int y, int mo, int d, int h, int mi, int s, double& out) {
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      s < 0 || s > 59)
    return false;
  year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  if (d < 1 || !ymd.ok()) return false;
  double days = static_cast<double>((sys_days(ymd) - kEpoch).count());
  out = LinearToOleDate(days + (h * 3600 + mi * 60 + s) / 86400.0);
  return true;
}

bool OleDateToFields(double date, DateFields& out) {
  if (!InRange(date) || std::isnan(date)) return false;
  // Rounding the whole value before splitting it lets 23:59:59.7 carry into the next day instead
  // of yielding second 60.
  long long seconds = std::llround(OleDateToLinear(date) * 86400.0);
  // Rounds down for negatives too, so of_day stays within 0 to 86399: -64800 seconds become day -1
  // and 21600 seconds, which is 06:00.
  long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  long long of_day = seconds - days * 86400;
  sys_days when = kEpoch + std::chrono::days(days);
  year_month_day ymd(when);
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(of_day / 3600);
  out.minute = static_cast<int>(of_day / 60 % 60);
  out.second = static_cast<int>(of_day % 60);
  out.day_of_week = static_cast<int>(weekday(when).c_encoding()) + 1;
  out.day_of_year = static_cast<int>((when - sys_days(ymd.year() / January / 1)).count()) + 1;
  return true;
}

double OleDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  double date = 0;
  // A leap second is held at 59, since OleDateFromFields refuses 60 and the date would stay 0.
  OleDateFromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, date);
  return date;
}

std::string OleDateDisplayText(double date) {
  DateFields f;
  if (!OleDateToFields(date, f)) return std::string();
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_wday = f.day_of_week - 1;
  tm.tm_yday = f.day_of_year - 1;
  // The C locale's "%x" has a two-digit year; show the whole year there.
  const bool c_locale = UserLocaleIsC();
  const char* date_format = c_locale ? "%m/%d/%Y" : "%x";
  const char* time_format = c_locale ? "%H:%M:%S" : "%X";
  const bool has_time = f.hour || f.minute || f.second;
  const bool has_date = !(f.year == 1899 && f.month == 12 && f.day == 30);
  // Tested before has_date, so midnight on day 0 shows its date.
  if (!has_time) return Strftime(date_format, tm);
  if (!has_date) return Strftime(time_format, tm);
  return Strftime(date_format, tm) + " " + Strftime(time_format, tm);
}

}  // namespace zarn
