#pragma once
// The two shapes in which the ledger screens, the page builders and the spreadsheet output pass a
// book around: the book record (which book, its heading texts, its pages and how a print task
// wants it printed) and the ledger line (one printed line of a book page).
#include <map>

#include "rtl/AnsiString.h"
#include "rtl/Currency.h"

class TADODataSet;

// One ledger book or print task. Ledger is a ledger kind (shared/Ledgerkinds.h): an account's for
// a detail ledger, lkGeneralLedger for the general ledger.
struct _LedgerStruct {
  int Year = 0;
  int Ledger = 0;
  int PageCount = 0;    // pages of the built book; 0 without lines
  int LastPrinted = 0;  // last page printed with page records (see the page builder)
  int PrintMode = 0;    // TLedgerPrintMode of a print task
  AnsiString Item;
  AnsiString Sub_Id;
  AnsiString Sec_Id;
  AnsiString Curr_Id;
  AnsiString ItemText;
  AnsiString SubText;
  AnsiString SecText;
  AnsiString CurrText;
  AnsiString UnitText;
  // The dimensions the account's books are split by (sub-items, sections, currencies): a book
  // whose code is empty there reads only the lines and page records without a code.
  bool BySubItem = false;
  bool BySection = false;
  bool ByCurrency = false;
  // The voucher kinds' short names by code, as the book grid shows them, taken with the book so
  // that the print worker reads nothing the screen can change.
  std::map<AnsiString, AnsiString> VoucherKinds;
};

// The print modes, in the order of the detail ledger's print-mode list.
enum TLedgerPrintMode {
  pmFullPages = 0,  // "只打印已满页": the full pages not printed yet
  pmNewPages = 1,   // "标准格式打印": the pages not printed yet, the last one included
  pmAllPages = 2,   // "完全标准格式": every page
};

extern const char* const LedgerPrintModeNames[3];

// The pages an output prints: `page` alone when it is not 0, else the range the print mode
// selects (a mode below 0 counts as 1, above 2 as 2). First > Last is an empty range.
struct TPageRange {
  int First = 1;
  int Last = 0;
  bool Empty() const { return First > Last; }
};
TPageRange LedgerPageRange(const _LedgerStruct& book, int page);

// Lines of a detail-ledger page; line 26 is the carry-out line of a full page.
constexpr int DetailPageLines = 26;

// The texts of the opening, carry and total lines of a book page.
extern const char* const OpeningText;        // "    上  年  结  转"
extern const char* const CarryInText;        // "                承  前  页"
extern const char* const MonthCarryInText;   // "  本 月 合 计   承  前  页"
extern const char* const YearCarryInText;    // "  本 月 累 计   承  前  页"
extern const char* const MonthTotalText;     // "  本 月 合 计"
extern const char* const YearTotalText;      // "  本 月 累 计"
extern const char* const CarryOutText;       // "                过  次  页"
extern const char* const MonthCarryOutText;  // "  本 月 合 计   过  次  页"
extern const char* const YearCarryOutText;   // "  本 月 累 计   过  次  页"

// Direction of a balance: 1 "借" (positive), 2 "贷" (negative), 3 "平" (zero).
int DirectionCode(Currency balance);
// "借", "贷", "平" for 1, 2, 3, else an empty text.
AnsiString DirectionText(int code);

// Declares the ledger line fields (Page_No, Rec_No, IsMonth, IsDay, Vou_Id, Vou_No, Excerpta,
// Col_0 .. Col_9, Col_Note) and the index "Page_No;Rec_No" on an in-memory table.
void DefineLedgerLine(TADODataSet* table);
