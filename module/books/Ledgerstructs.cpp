/*
 * Holds the rules that the ledger builders and outputs share: fixed line texts, the choice of
 * pages to print, the coding of a balance's direction and the layout of the line table.
 */
#include "books/Ledgerstructs.h"

#include "ado/ADODB.h"

const char* const LedgerPrintModeNames[3] = {"只打印已满页", "标准格式打印", "完全标准格式"};

const char* const OpeningText = "    上  年  结  转";
const char* const CarryInText = "                承  前  页";
const char* const MonthCarryInText = "  本 月 合 计   承  前  页";
const char* const YearCarryInText = "  本 月 累 计   承  前  页";
const char* const MonthTotalText = "  本 月 合 计";
const char* const YearTotalText = "  本 月 累 计";
const char* const CarryOutText = "                过  次  页";
const char* const MonthCarryOutText = "  本 月 合 计   过  次  页";
const char* const YearCarryOutText = "  本 月 累 计   过  次  页";

// With 5 pages and 2 printed, mode 0 gives 3 to 4, mode 1 gives 3 to 5 and mode 2 gives 1 to 5.
// Mode 0 holds back the last page, which may still gain lines. A given page is taken as it is,
// without a check against PageCount.
TPageRange LedgerPageRange(const _LedgerStruct& book, int page) {
  TPageRange range;
  range.First = 1;
  range.Last = book.PageCount;
  if (page != 0) {
    range.First = range.Last = page;
  } else if (book.PrintMode == pmFullPages) {
    range.First = book.LastPrinted + 1;
    range.Last = book.PageCount - 1;
  } else if (book.PrintMode < pmAllPages) {
    range.First = book.LastPrinted + 1;
  }
  return range;
}

// Zero has its own code 3 because the output skips cells holding 0; a settled balance therefore
// still prints its sign, while a line without a balance prints none.
int DirectionCode(Currency balance) {
  if (balance > Currency(0)) return 1;
  if (balance < Currency(0)) return 2;
  return 3;
}

AnsiString DirectionText(int code) {
  switch (code) {
    case 1: return "借";
    case 2: return "贷";
    case 3: return "平";
    default: return AnsiString();
  }
}

void DefineLedgerLine(TADODataSet* table) {
  TFieldDefs* defs = table->FieldDefs();
  defs->Clear();
  defs->Add("Page_No", ftInteger);
  defs->Add("Rec_No", ftInteger);
  defs->Add("IsMonth", ftSmallint);
  defs->Add("IsDay", ftSmallint);
  defs->Add("Vou_Id", ftString, 2);
  defs->Add("Vou_No", ftSmallint);
  defs->Add("Excerpta", ftString, 40);
  for (int i = 0; i <= 9; ++i) defs->Add("Col_" + IntToStr(i), ftCurrency);
  defs->Add("Col_Note", ftString, 16);
  table->SetIndexFieldNames("Page_No;Rec_No");
}
