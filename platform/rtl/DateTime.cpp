/*
 * Turns a day count with a time fraction into calendar fields and ISO text and back, and supplies
 * the current time. Encoding checks the fields and counts days with DaysFromCivil; decoding goes
 * through Split and CivilFromDays, so the date and time parts come from the same rounding to
 * milliseconds. The current time comes from a replaceable clock behind a mutex, with the system's
 * local time as the fallback. TryEncodeDate and TryParseIso answer bad input with false, while
 * EncodeDate and EncodeTime throw.
 */
#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "Exceptions.h"

namespace {

constexpr long long MSecsPerDay = 86400000;
// Day 0 of TDateTime (1899-12-30) counted from 1970-01-01.
constexpr long long UnixEpochOffset = -25569;

// Clock() may be touched only while this mutex is held.
std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

std::function<TDateTime()>& Clock() {
  static std::function<TDateTime()> clock;
  return clock;
}

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year.
  y -= m <= 2;
  // Rounds down for negative years too, so yoe stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: for 1 January the month index is 10, giving (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves the start from 0000-03-01 to 1970-01-01, so that
  // 1970-01-01 comes to 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days already passed, so that the last day of a leap year
  // does not count as the start of another year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

unsigned DaysInMonth(unsigned short year, unsigned short month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The whole day and the milliseconds into it; a time that rounds up to midnight moves to the next day.
void Split(double value, long long& day, long long& msec) {
  if (value >= 0) {
    // Rounding day and time as one number lets the carry reach the day: 1.9999999999 becomes day 2
    // and 0 ms.
    auto total = std::llround(value * MSecsPerDay);
    day = total / MSecsPerDay;
    msec = total % MSecsPerDay;
  } else {
    // Before day 0 the fraction still counts forward from midnight, as the class library keeps it.
    day = static_cast<long long>(std::trunc(value));
    // -1.25 is 06:00 on day -1, not 18:00 on day -2.
    msec = std::llround(std::fabs(value - static_cast<double>(day)) * MSecsPerDay);
    // No carry here: the time stops at 23:59:59.999 and the day stays.
    if (msec >= MSecsPerDay) msec = MSecsPerDay - 1;
  }
}

TDateTime SystemNow() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  TDateTime date =
      EncodeDate(static_cast<unsigned short>(local.tm_year + 1900), static_cast<unsigned short>(local.tm_mon + 1),
                 static_cast<unsigned short>(local.tm_mday));
  // A leap second is held at 59, because EncodeTime throws on 60.
  TDateTime time = EncodeTime(static_cast<unsigned short>(local.tm_hour), static_cast<unsigned short>(local.tm_min),
                              static_cast<unsigned short>(local.tm_sec > 59 ? 59 : local.tm_sec),
                              static_cast<unsigned short>(ms % 1000));
  return TDateTime(date.Val + time.Val);
}

// Takes exactly width digits, with no sign or blanks. at moves only on success, but out may
// already hold part of the number on failure.
bool ReadNumber(std::string_view s, size_t& at, int width, int& out) {
  if (at + static_cast<size_t>(width) > s.size()) return false;
  out = 0;
  for (int i = 0; i < width; ++i) {
    char c = s[at + static_cast<size_t>(i)];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  at += static_cast<size_t>(width);
  return true;
}

}  // namespace

TDateTime TDateTime::CurrentDateTime() {
  std::function<TDateTime()> clock;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // The clock is copied and then called without the lock, since a clock that itself called
    // SetClock would otherwise lock the mutex twice.
    clock = Clock();
  }
  return clock ? clock() : SystemNow();
}

TDateTime TDateTime::CurrentDate() { return TDateTime(std::floor(CurrentDateTime().Val)); }

void TDateTime::SetClock(std::function<TDateTime()> clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  Clock() = std::move(clock);
}

void TDateTime::DecodeDate(unsigned short* year, unsigned short* month, unsigned short* day) const {
  long long d = 0;
  long long ms = 0;
  Split(Val, d, ms);
  long long y = 0;
  unsigned m = 0;
  unsigned dd = 0;
  CivilFromDays(d + UnixEpochOffset, y, m, dd);
  // A caller passes null for the parts it does not need.
  if (year) *year = static_cast<unsigned short>(y);
  if (month) *month = static_cast<unsigned short>(m);
  if (day) *day = static_cast<unsigned short>(dd);
}

void TDateTime::DecodeTime(unsigned short* hour, unsigned short* min, unsigned short* sec, unsigned short* msec) const {
  long long d = 0;
  long long ms = 0;
  Split(Val, d, ms);
  if (hour) *hour = static_cast<unsigned short>(ms / 3600000);
  if (min) *min = static_cast<unsigned short>(ms / 60000 % 60);
  if (sec) *sec = static_cast<unsigned short>(ms / 1000 % 60);
  if (msec) *msec = static_cast<unsigned short>(ms % 1000);
}

AnsiString TDateTime::IsoText() const {
  unsigned short y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDate(&y, &m, &d);
  DecodeTime(&h, &n, &s, &ms);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", y, m, d, h, n, s);
  return AnsiString(buf);
}

// Accepts a date alone, or one with hours and minutes, then optionally seconds and a fraction. out
// is written only on success.
bool TDateTime::TryParseIso(const AnsiString& text, TDateTime& out) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  size_t at = 0;
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
  if (!ReadNumber(s, at, 4, y) || at >= s.size() || s[at++] != '-' || !ReadNumber(s, at, 2, m) || at >= s.size() ||
      s[at++] != '-' || !ReadNumber(s, at, 2, d))
    return false;
  if (at < s.size()) {
    if (s[at] != ' ' && s[at] != 'T') return false;
    ++at;
    if (!ReadNumber(s, at, 2, h) || at >= s.size() || s[at++] != ':' || !ReadNumber(s, at, 2, n)) return false;
    if (at < s.size()) {
      if (s[at++] != ':' || !ReadNumber(s, at, 2, sec)) return false;
      if (at < s.size()) {
        if (s[at++] != '.') return false;
        // Fractions of a second: milliseconds from the first three digits.
        int scale = 100;
        bool any = false;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
          // ".5" adds 500; in ".1239" the scale has reached 0 by the 9, so 123 remains.
          ms += (s[at] - '0') * scale;
          scale /= 10;
          ++at;
          any = true;
        }
        if (!any || at != s.size()) return false;
      }
    }
  }
  TDateTime date;
  if (!TryEncodeDate(static_cast<unsigned short>(y), static_cast<unsigned short>(m), static_cast<unsigned short>(d),
                     date))
    return false;
  // Tested here because EncodeTime would throw, and this function answers false instead.
  if (h > 23 || n > 59 || sec > 59) return false;
  out = TDateTime(date.Val + EncodeTime(static_cast<unsigned short>(h), static_cast<unsigned short>(n),
                                        static_cast<unsigned short>(sec), static_cast<unsigned short>(ms))
                                 .Val);
  return true;
}

bool IsLeapYear(unsigned short year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out) {
  // The month test must come before DaysInMonth, which uses the month as an array index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = TDateTime(static_cast<double>(DaysFromCivil(year, month, day) - UnixEpochOffset));
  return true;
}

TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec) {
  if (hour > 23 || min > 59 || sec > 59 || msec > 999) throw EConvertError("Invalid argument to time encode");
  long long ms = ((hour * 60LL + min) * 60 + sec) * 1000 + msec;
  return TDateTime(static_cast<double>(ms) / MSecsPerDay);
}
