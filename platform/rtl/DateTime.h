#pragma once
// Days since 1899-12-30 with the time of day as the fraction, as the class library keeps dates.
#include <functional>

#include "AnsiString.h"

class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double v) : Val(v) {}
  constexpr operator double() const { return Val; }
  // The current time from the clock that SetClock installed (the system clock by default).
  static TDateTime CurrentDateTime();
  static TDateTime CurrentDate();
  // Tests fix the clock; an empty function restores the system clock.
  static void SetClock(std::function<TDateTime()> clock);
  void DecodeDate(unsigned short* year, unsigned short* month, unsigned short* day) const;
  void DecodeTime(unsigned short* hour, unsigned short* min, unsigned short* sec, unsigned short* msec) const;
  // ISO text "YYYY-MM-DD HH:MM:SS" (time cut when midnight is not wanted).
  AnsiString IsoText() const;
  static bool TryParseIso(const AnsiString& text, TDateTime& out);
  double Val = 0;
};

TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day);  // throws EConvertError
TDateTime EncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec);
bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out);
inline TDateTime Now() { return TDateTime::CurrentDateTime(); }
inline TDateTime Date() { return TDateTime::CurrentDate(); }
bool IsLeapYear(unsigned short year);
