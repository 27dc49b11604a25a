/*
 * Gives a month's length; months outside 1 to 12 give 31.
 */
#include "shared/Calendar.h"

extern "C" int DaysInMonth(int Year, int Month) {
  switch (Month) {
    case 2: return Year % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}
