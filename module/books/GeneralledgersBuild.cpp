// The general ledger's page building: one book line per account summary of the year, the balance
// brought forward, month totals and (after January) year-to-date lines, carry lines at page
// breaks and the balance at the end of each month, numbered by page and line.
#include "books/Generalledgers.h"
#include "rtl/Exceptions.h"
#include "shared/Calendar.h"

namespace {

// Content lines fill a page up to this line; the next is the carry-out line.
constexpr int LastContentLine = GeneralPageLines - 1;

// Which total line is owed.
enum TDue { dueNone = 0, dueMonth = 1, dueYear = 2, dueDone = 3 };

// One build of one book: the running sums and the position in the pages.
class TGeneralPageBuilder {
 public:
  TGeneralPageBuilder(TADODataSet* target, TADOQuery* source, const _LedgerStruct* book,
                      const TStringList* voucherNames)
      : Target(target), Source(source), Book(book), VoucherNames(voucherNames) {}

  Currency Balance;

  int Build() {
    if (Balance.IsZero() && !SummaryRemains()) return 0;
    for (;;) {
      // 5. A page: its head line, its body, and its foot line when the book goes on.
      ++Page;
      Line = 0;
      if (Page > 1 || !Balance.IsZero()) HeadLine();
      while (Line < LastContentLine && (SummaryRemains() || Due == dueMonth || Due == dueYear)) {
        if ((Due == dueNone || Due == dueDone) && SummaryRemains())
          SummaryLine();
        else
          TotalLine();
      }
      // The last month's totals that do not fit go on as a month-end carry pair.
      if (Line == LastContentLine && (SummaryRemains() || Due == dueMonth || Due == dueYear)) {
        FootLine();
        continue;
      }
      return Page;
    }
  }

 private:
  bool SummaryRemains() const { return !Source->Eof(); }

  void NewLine(int day) {
    ++Line;
    Target->Append();
    Target->FieldByName("Page_No")->SetAsInteger(Page);
    Target->FieldByName("Rec_No")->SetAsInteger(Line);
    Target->FieldByName("IsMonth")->SetAsInteger(Month);
    Target->FieldByName("IsDay")->SetAsInteger(day);
  }
  void Amounts(const Currency& debit, const Currency& credit) {
    if (!debit.IsZero()) Target->FieldByName("Col_1")->SetAsCurrency(debit);
    if (!credit.IsZero()) Target->FieldByName("Col_2")->SetAsCurrency(credit);
  }
  void BalanceCells() {
    Target->FieldByName("Col_3")->SetAsInteger(DirectionCode(Balance));
    Target->FieldByName("Col_4")->SetAsCurrency(Balance < Currency(0) ? -Balance : Balance);
  }
  int MonthEnd() const { return DaysInMonth(Book->Year, Month); }
  // The month's totals join the year's; a month-total line owes the year-to-date line after it,
  // except in January.
  void CloseMonth() {
    YearDebit += MonthDebit;
    YearCredit += MonthCredit;
    MonthDebit = MonthCredit = Currency(0);
    Due = Month == 1 ? dueDone : dueYear;
  }

  void HeadLine() {
    NewLine(Day);
    const char* text = Page == 1        ? OpeningText
                       : Due == dueNone ? CarryInText
                       : Month == 1     ? MonthCarryInText
                                        : YearCarryInText;
    Target->FieldByName("Excerpta")->SetAsString(text);
    if (Due == dueNone)
      Amounts(MonthDebit, MonthCredit);
    else
      Amounts(YearDebit, YearCredit);
    BalanceCells();
    Target->Post();
    Due = dueNone;
  }

  void SummaryLine() {
    Due = dueNone;
    Month = Source->FieldByName("IsMonth")->AsInteger();
    Day = Source->FieldByName("IsDay")->AsInteger();
    AnsiString kind = Source->FieldByName("Vou_Id")->AsString();
    Currency debit = Source->FieldByName("DBAmount")->AsCurrency();
    Currency credit = Source->FieldByName("CRAmount")->AsCurrency();
    NewLine(Day);
    Target->FieldByName("Vou_Id")->SetAsString(kind);
    Target->FieldByName("Vou_No")->SetAsInteger(Source->FieldByName("Sum_No")->AsInteger());
    Target->FieldByName("Excerpta")
        ->SetAsString(VoucherNames->Values(kind) + " " + IntToStr(Source->FieldByName("Begin_No")->AsInteger()) +
                      " - " + IntToStr(Source->FieldByName("End_No")->AsInteger()) + " 号");
    Target->FieldByName("Col_0")->SetAsInteger(Source->FieldByName("Original")->AsInteger());
    Target->FieldByName("Col_1")->SetAsCurrency(debit);
    Target->FieldByName("Col_2")->SetAsCurrency(credit);
    MonthDebit += debit;
    MonthCredit += credit;
    Balance += debit - credit;
    Source->Next();
    if (Source->Eof() || Source->FieldByName("IsMonth")->AsInteger() != Month) {
      BalanceCells();
      Due = dueMonth;
    }
    Target->Post();
  }

  void TotalLine() {
    Day = MonthEnd();
    NewLine(Day);
    if (Due == dueMonth) {
      Target->FieldByName("Excerpta")->SetAsString(MonthTotalText);
      Amounts(MonthDebit, MonthCredit);
      CloseMonth();
    } else {
      Target->FieldByName("Excerpta")->SetAsString(YearTotalText);
      Amounts(YearDebit, YearCredit);
      MonthDebit = MonthCredit = Currency(0);
      Due = dueDone;
    }
    Target->Post();
  }

  void FootLine() {
    if (Due == dueNone) {
      NewLine(Day);
      Target->FieldByName("Excerpta")->SetAsString(CarryOutText);
      Amounts(MonthDebit, MonthCredit);
    } else if (Due == dueMonth) {
      NewLine(MonthEnd());
      Target->FieldByName("Excerpta")->SetAsString(MonthCarryOutText);
      Amounts(MonthDebit, MonthCredit);
      CloseMonth();
    } else {
      NewLine(MonthEnd());
      Target->FieldByName("Excerpta")->SetAsString(YearCarryOutText);
      Amounts(YearDebit, YearCredit);
      Due = dueDone;
    }
    Target->Post();
  }

  TADODataSet* Target;
  TADOQuery* Source;
  const _LedgerStruct* Book;
  const TStringList* VoucherNames;
  Currency MonthDebit, MonthCredit, YearDebit, YearCredit;
  TDue Due = dueNone;
  int Month = 1;
  int Day = 1;
  int Page = 0;
  int Line = 0;
};

}  // namespace

int TGeneralLedger::BuildLedger(TADODataSet* Target, TADOQuery* Source, TADOQuery* Query, _LedgerStruct* Book, bool) {
  AnsiString inc = IntToStr(OnGetInc());
  // 1. The target starts empty.
  Target->Close();
  Target->CreateDataSet();

  // 2. The opening balances of all sub-items, sections and currencies of the account together.
  Currency opening;
  Query->SQL()->SetText("SELECT SUM(Amt_0) AS Amount FROM QM_A_BALANCE\nWHERE Inc = " + inc +
                        "\nAND IsYear = " + IntToStr(Book->Year) + "\nAND Item = :BookItem");
  Query->Parameters()->ParamByName("BookItem")->Value = Book->Item;
  if (OnOpenDataSet(Query) && !Query->IsEmpty()) opening = Query->FieldByName("Amount")->AsCurrency();
  Query->Close();

  // 3. The summaries. A book without them would be wrong without a word: the build fails instead.
  Source->Close();
  Source->SQL()->SetText("SELECT * FROM QM_A_GENERAL\nWHERE Inc = " + inc + "\nAND IsYear = " + IntToStr(Book->Year) +
                         "\nAND Item = :BookItem\nORDER BY IsMonth, Sum_No");
  Source->Parameters()->ParamByName("BookItem")->Value = Book->Item;
  Book->PageCount = 0;
  if (!OnOpenDataSet(Source)) throw EDatabaseError("总帐 " + Book->Item + " 的科目汇总读不出来");
  Source->First();

  // 4. and 5. The pages built from the opening on.
  TGeneralPageBuilder builder(Target, Source, Book, VoucherNames);
  builder.Balance = opening;
  int pages = builder.Build();

  // 6. The book's page count; a book without lines is none.
  Book->PageCount = pages;
  Source->Close();
  Target->First();
  return Target->IsEmpty() ? 0 : 1;
}
