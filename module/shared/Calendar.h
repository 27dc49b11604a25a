#pragma once
// The calendar of the books.

extern "C" {
// Days of a month. February has 29 days in every year divisible by 4 (no century rule); any month
// outside 1 to 12 counts as a 31-day month. C linkage: the host reaches it as an export too.
int DaysInMonth(int Year, int Month);
}
