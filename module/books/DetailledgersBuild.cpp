// The detail ledger's page building: the book's posted lines in date order, with the balance
// brought forward, month and year-to-date totals and the carry lines of a page break, numbered by
// page and line; in record mode the page ends of the full pages, compared with the stored page
// records. The records themselves are written only after the pages were printed
// (RecordPrintedPages).
#include <cstdlib>

#include "books/Detailledgers.h"
#include "frame/Transactions.h"
#include "rtl/CodePage.h"
#include "shared/Calendar.h"
#include "shared/Ledgerkinds.h"
#include "shared/Scopeguards.h"

namespace {

// Content lines fill a page up to this line; the next is the carry-out line.
constexpr int LastContentLine = DetailPageLines - 1;

// One build of one book: the running sums and the position in the pages.
class TDetailPageBuilder {
 public:
  TDetailPageBuilder(TDetailLedger* screen, TADODataSet* target, TADOQuery* source, _LedgerStruct* book,
                     const TStringList* columns, bool foreign)
      : Screen(screen),
        Target(target),
        Source(source),
        Book(book),
        Columns(columns),
        Kind(book->Ledger),
        Foreign(foreign),
        MultiColumn(IsColumnar(book->Ledger)) {
    for (int i = 0; i <= 9; ++i) Col[i] = target->FieldByName("Col_" + IntToStr(i));
    PageF = target->FieldByName("Page_No");
    RecF = target->FieldByName("Rec_No");
    MonthF = target->FieldByName("IsMonth");
    DayF = target->FieldByName("IsDay");
    VouIdF = target->FieldByName("Vou_Id");
    VouNoF = target->FieldByName("Vou_No");
    ExcerptaF = target->FieldByName("Excerpta");
    NoteF = target->FieldByName("Col_Note");
    if (!Source->Eof()) {
      SrcMonth = Source->FieldByName("IsMonth");
      SrcDay = Source->FieldByName("IsDay");
      SrcVouId = Source->FieldByName("Vou_Id");
      SrcVouNo = Source->FieldByName("Vou_No");
      SrcRecNo = Source->FieldByName("Rec_No");
      SrcExcerpta = Source->FieldByName("Excerpta");
      SrcHandlers = Source->FieldByName("Handlers");
      SrcCredit = Source->FieldByName("Credit");
      SrcQuantity = Source->FieldByName("Quantity");
      SrcAmount = Source->FieldByName("Amount");
      SrcSubId = Source->FieldByName("Sub_Id");
    }
  }

  // M[1] to M[9] sum the columns of the current month, and T[1] to T[9] those of the months
  // already closed; an entry reaches T only when its month is totalled. Index 0 differs by kind.
  // For kinds 0 to 3, M[0] is the running quantity or foreign balance and T[0] the running amount,
  // both preset by BuildLedger. For kinds 4 and 5, index 0 sums Col_0 like the other columns.
  Currency M[10];
  Currency T[10];
  std::vector<TLedgerPageEnd> PageEnds;

  // Builds every page; the number of pages built.
  int Build(bool openingLine) {
    if (!openingLine && Source->Eof()) return 0;
    for (;;) {
      ++Page;
      Line = 0;
      if (Page > 1 || openingLine) CarryInLine();
      Counter = 0;
      while (Line < LastContentLine && ContentRemains()) {
        ++Line;
        if (Counter % 3 != 0)
          TotalLine();
        else
          EntryLine();
      }
      if (Line < LastContentLine || !ContentRemains()) break;
      CarryOutLine();
      KeepPageEnd();
    }
    return Page;
  }

 private:
  // The total lines of a month whose last entry ends a page follow on the next page, as for every
  // other month, so the last month is never left without them.
  bool ContentRemains() const { return !Source->Eof() || Counter % 3 != 0; }

  void NewLine(int recNo) {
    Target->Append();
    PageF->SetAsInteger(Page);
    RecF->SetAsInteger(recNo);
  }
  void SetCol(int n, Currency value) { Col[n]->SetAsCurrency(value); }
  // A zero sum leaves the cell empty.
  void SetIfNotZero(int n, Currency value) {
    if (!value.IsZero()) SetCol(n, value);
  }
  // For kinds 0 to 3, index 0 is a running balance; adding it to T or clearing it at a month end
  // would destroy the balance.
  int FirstSumColumn() const { return MultiColumn ? 0 : 1; }

  void UnitPricesOfLine() {
    if (Kind != lkStock) return;
    Currency q1 = Col[1]->AsCurrency(), q4 = Col[4]->AsCurrency();
    if (!q1.IsZero()) SetCol(2, Col[3]->AsCurrency() / q1);
    if (!q4.IsZero()) SetCol(5, Col[6]->AsCurrency() / q4);
  }

  void BalanceColumns() {
    if (Kind <= lkJournal) {
      if (Foreign) {
        SetCol(4, M[0] < Currency(0) ? -M[0] : M[0]);
        SetCol(3, Currency(DirectionCode(M[0])));
        if (!M[0].IsZero()) SetCol(5, T[0] / M[0]);
      }
      SetCol(9, T[0] < Currency(0) ? -T[0] : T[0]);
      SetCol(8, Currency(DirectionCode(T[0])));
    } else if (Kind == lkStock) {
      SetCol(7, M[0]);
      SetCol(9, T[0]);
      if (!M[0].IsZero()) SetCol(8, T[0] / M[0]);
    }
  }

  void CarryInLine() {
    ++Line;
    NewLine(1);
    MonthF->SetAsInteger(Month);
    DayF->SetAsInteger(Day);
    if (Page == 1)
      ExcerptaF->SetAsString(OpeningText);
    else if (Counter == 0)
      ExcerptaF->SetAsString(CarryInText);
    else
      ExcerptaF->SetAsString(Month == 1 ? MonthCarryInText : YearCarryInText);
    for (int n = FirstSumColumn(); n <= 9; ++n) SetIfNotZero(n, Counter == 0 ? M[n] : T[n]);
    UnitPricesOfLine();
    BalanceColumns();
    Target->Post();
  }

  void EntryLine() {
    Counter = 0;
    NewLine(Line);
    Month = SrcMonth->AsInteger();
    Day = SrcDay->AsInteger();
    VouId = SrcVouId->AsString();
    VouNo = SrcVouNo->AsInteger();
    RecNo = SrcRecNo->AsInteger();
    MonthF->SetAsInteger(Month);
    DayF->SetAsInteger(Day);
    VouIdF->SetAsString(VouId);
    VouNoF->SetAsInteger(VouNo);
    ExcerptaF->SetAsVariant(SrcExcerpta->AsVariant());

    if (MultiColumn) {
      VoucherLine();
    } else {
      Currency quantity = SrcQuantity->AsCurrency();
      Currency amount = SrcAmount->AsCurrency();
      if (Kind <= lkJournal && !Foreign) quantity = Currency(0);
      bool credit = Screen->OnFieldAsBool(SrcCredit);
      NoteF->SetAsString(SrcHandlers->AsString());
      if (Kind <= lkJournal) {
        if (!credit) {
          if (Foreign && !quantity.IsZero()) {
            SetCol(1, quantity);
            M[1] += quantity;
          }
          SetCol(6, amount);
          M[6] += amount;
        } else {
          if (Foreign && !quantity.IsZero()) {
            SetCol(2, -quantity);
            M[2] -= quantity;
          }
          SetCol(7, -amount);
          M[7] -= amount;
        }
      } else {
        if (!credit) {
          SetCol(1, quantity);
          SetCol(3, amount);
          if (!quantity.IsZero()) SetCol(2, amount / quantity);
          M[1] += quantity;
          M[3] += amount;
        } else {
          SetCol(4, -quantity);
          SetCol(6, -amount);
          if (!quantity.IsZero()) SetCol(5, amount / quantity);
          M[4] -= quantity;
          M[6] -= amount;
        }
      }
      M[0] += quantity;
      T[0] += amount;
      Source->Next();
    }

    // The balance point and the month end.
    bool last = Source->Eof();
    bool otherMonth = last || SrcMonth->AsInteger() != Month;
    bool otherDay = !last && SrcDay->AsInteger() != Day;
    if (!MultiColumn && (otherMonth || (Kind == lkJournal && otherDay))) BalanceColumns();
    if (otherMonth) Counter = 1;
    Target->Post();
  }

  // Kinds 4 and 5: every row of one voucher on one line, spread over the analysis columns.
  void VoucherLine() {
    Currency lineTotal;
    int month = Month;
    AnsiString vouId = VouId;
    int vouNo = VouNo;
    while (!Source->Eof() && SrcMonth->AsInteger() == month && SrcVouId->AsString() == vouId &&
           SrcVouNo->AsInteger() == vouNo) {
      RecNo = SrcRecNo->AsInteger();
      Currency amount = SrcAmount->AsCurrency();
      AnsiString sub = SrcSubId->AsString();
      int n = StrToIntDef(Columns->Values(sub + ".Column"), 0);
      if (n != 0) {
        int c = std::abs(n);
        Currency signedAmount = n > 0 ? amount : -amount;
        // A column past 9 names no field of the line: the build ends with the data layer's error.
        TField* column = Target->FieldByName("Col_" + IntToStr(c));
        column->SetAsCurrency(column->AsCurrency() + signedAmount);
        M[c] += signedAmount;
        if (c == 9) NoteF->SetAsString(AnsiCut(Columns->Values(sub + ".Name"), NoteF->Size()));
      }
      lineTotal += Kind == lkColumnarDebit ? amount : -amount;
      Source->Next();
    }
    SetCol(0, lineTotal);
    M[0] += lineTotal;
  }

  void TotalLine() {
    NewLine(Line);
    // Totals are dated to the month's last day, such as 29 for February 2024. Day keeps this value
    // for a carry line that follows.
    Day = DaysInMonth(Book->Year, Month);
    MonthF->SetAsInteger(Month);
    DayF->SetAsInteger(Day);
    if (Counter == 1) {
      ExcerptaF->SetAsString(MonthTotalText);
      // Closes the month: its sums are shown, added to T and cleared, so the year total on the
      // next line already includes them.
      for (int n = FirstSumColumn(); n <= 9; ++n) {
        if (M[n].IsZero()) continue;
        SetCol(n, M[n]);
        T[n] += M[n];
        M[n] = Currency(0);
      }
      // In January the year total would repeat the month total, so Counter goes from 1 straight to
      // 3.
      if (Month == 1) ++Counter;
    } else {
      ExcerptaF->SetAsString(YearTotalText);
      if (MultiColumn) SetCol(0, T[0]);
      for (int n = 1; n <= 9; ++n) SetIfNotZero(n, T[n]);
    }
    UnitPricesOfLine();
    ++Counter;
    Target->Post();
  }

  void CarryOutLine() {
    Line = DetailPageLines;
    NewLine(Line);
    MonthF->SetAsInteger(Month);
    if (Counter != 0) Day = DaysInMonth(Book->Year, Month);
    DayF->SetAsInteger(Day);
    if (Counter == 0)
      ExcerptaF->SetAsString(CarryOutText);
    else if (Counter == 1)
      ExcerptaF->SetAsString(MonthCarryOutText);
    else
      ExcerptaF->SetAsString(YearCarryOutText);
    if (Counter >= 2) {
      if (MultiColumn) SetCol(0, T[0]);
      for (int n = 1; n <= 9; ++n) SetIfNotZero(n, T[n]);
    } else {
      for (int n = FirstSumColumn(); n <= 9; ++n) {
        if (M[n].IsZero()) continue;
        SetCol(n, M[n]);
        if (Counter == 1) {
          T[n] += M[n];
          M[n] = Currency(0);
        }
      }
    }
    if (Counter == 1)
      Counter = Month == 1 ? 3 : 2;
    else if (Counter == 2)
      Counter = 3;
    UnitPricesOfLine();
    BalanceColumns();
    Target->Post();
  }

  // Must follow CarryOutLine, so that the sums are stored as they stand after a month's transfer.
  // IsTotal tells a break at a month's totals from one between entries.
  void KeepPageEnd() {
    TLedgerPageEnd end;
    end.Page_No = Page;
    end.IsMonth = Month;
    end.IsDay = Day;
    end.Vou_Id = VouId;
    end.Vou_No = VouNo;
    end.Rec_No = RecNo;
    end.IsTotal = Counter != 0;
    for (int i = 0; i <= 9; ++i) {
      end.Month[i] = M[i];
      end.Total[i] = T[i];
    }
    PageEnds.push_back(end);
  }

  TDetailLedger* Screen;
  TADODataSet* Target;
  TADOQuery* Source;
  _LedgerStruct* Book;
  const TStringList* Columns;
  int Kind;
  bool Foreign;
  bool MultiColumn;

  int Page = 0;
  int Line = 0;
  int Month = 1;
  int Day = 1;
  AnsiString VouId;
  int VouNo = 0;
  int RecNo = 0;
  unsigned short Counter = 0;

  TField* Col[10] = {};
  TField *PageF = nullptr, *RecF = nullptr, *MonthF = nullptr, *DayF = nullptr, *VouIdF = nullptr, *VouNoF = nullptr,
         *ExcerptaF = nullptr, *NoteF = nullptr;
  TField *SrcMonth = nullptr, *SrcDay = nullptr, *SrcVouId = nullptr, *SrcVouNo = nullptr, *SrcRecNo = nullptr,
         *SrcExcerpta = nullptr, *SrcHandlers = nullptr, *SrcCredit = nullptr, *SrcQuantity = nullptr,
         *SrcAmount = nullptr, *SrcSubId = nullptr;
};

// Every field must match exactly. As the sums run on, a changed posting on one page can also alter
// the ends of later pages.
bool SamePageEnd(TDetailLedger* screen, TDataSet* stored, const TLedgerPageEnd& end) {
  if (stored->FieldByName("IsMonth")->AsInteger() != end.IsMonth) return false;
  if (stored->FieldByName("IsDay")->AsInteger() != end.IsDay) return false;
  if (stored->FieldByName("Vou_Id")->AsString() != end.Vou_Id) return false;
  if (stored->FieldByName("Vou_No")->AsInteger() != end.Vou_No) return false;
  if (stored->FieldByName("Rec_No")->AsInteger() != end.Rec_No) return false;
  if (screen->OnFieldAsBool(stored->FieldByName("IsTotal")) != end.IsTotal) return false;
  for (int i = 0; i <= 9; ++i)
    if (stored->FieldByName("Month" + IntToStr(i))->AsCurrency() != end.Month[i]) return false;
  for (int i = 0; i <= 9; ++i)
    if (stored->FieldByName("Total" + IntToStr(i))->AsCurrency() != end.Total[i]) return false;
  return true;
}

}  // namespace

int TDetailLedger::BuildLedger(TADODataSet* Target, TADOQuery* Source, TADOQuery* Query, _LedgerStruct* Book,
                               bool RecordPages) {
  // 1. A book of no known kind has no lines.
  if (!IsLedgerKind(Book->Ledger)) return 0;
  AnsiString inc = IntToStr(OnGetInc());

  // 2. The screen's column list, or the worker's, loaded for this book.
  TStringList* columns = ColumnList;
  if (Target != LedgerTable) {
    columns = TaskColumnList;
    columns->Clear();
    if (IsColumnar(Book->Ledger)) LoadColumnList(Query, columns, Book->Item);
  }

  // 3. The target starts empty. Its controls and its scroll handler hear of the lines once the
  // build ends (the screen shows the current line then): following every appended line would cost
  // more than the build itself.
  Target->Close();
  Target->CreateDataSet();
  TControlsHold targetControls(Target);
  TAfterScrollHold targetScroll(Target);
  bool foreign = ShowsForeignCurrency(Book);
  Book->LastPrinted = 0;
  if (RecordPages) {
    TaskPages.clear();
    TaskPrintedThrough = 0;
  }

  // 4. The last page printed before.
  Query->SQL()->SetText("SELECT MAX(Page_No) AS Page_No FROM QM_A_PAGES\nWHERE Inc = " + inc);
  AddBookFilter(Query, Book);
  if (OnOpenDataSet(Query) && !Query->IsEmpty()) Book->LastPrinted = Query->FieldByName("Page_No")->AsInteger();
  Query->Close();

  // 5. The balance brought forward. An opening quantity is kept also when its amount is zero.
  Currency openingQuantity, openingAmount;
  Query->SQL()->SetText("SELECT SUM(Qty_0) AS Quantity, SUM(Amt_0) AS Amount FROM QM_A_BALANCE\nWHERE Inc = " + inc);
  AddBookFilter(Query, Book);
  if (OnOpenDataSet(Query) && !Query->IsEmpty()) {
    openingQuantity = Query->FieldByName("Quantity")->AsCurrency();
    openingAmount = Query->FieldByName("Amount")->AsCurrency();
  }
  Query->Close();
  if (Book->Ledger <= lkJournal && !foreign) openingQuantity = Currency(0);

  // 6. The posted entries in date order.
  Source->Close();
  Source->SQL()->SetText("SELECT * FROM QM_A_BOOKS\nWHERE Inc = " + inc);
  AddBookFilter(Source, Book);
  if (IsColumnar(Book->Ledger)) {
    Source->SQL()->Add("AND Sub_Id IN (SELECT Id FROM QM_A_SUBITEM");
    Source->SQL()->Add("WHERE Inc = " + inc);
    Source->SQL()->Add("AND Item = :BookItem");
    Source->SQL()->Add("AND BookCol <> 0)");
  }
  Source->SQL()->Add("AND Keeped <> 0");
  Source->SQL()->Add("ORDER BY IsMonth, IsDay, Vou_Id, Vou_No, Rec_No");
  Source->Parameters()->ParamByName("BookItem")->Value = Book->Item;
  Book->PageCount = 0;
  if (!OnOpenDataSet(Source)) throw EDatabaseError("明细帐 " + Book->Item + " 的记帐记录读不出来");

  TDetailPageBuilder builder(this, Target, Source, Book, columns, foreign);
  builder.M[0] = openingQuantity;
  builder.T[0] = openingAmount;
  int pages = builder.Build(!openingAmount.IsZero() || !openingQuantity.IsZero());

  // Page records: compared with the stored ones now, written once the pages are printed. When
  // the stored ones cannot be read, no page gets a record this time.
  if (RecordPages && !builder.PageEnds.empty()) {
    Query->SQL()->SetText("SELECT * FROM QM_A_PAGES\nWHERE Inc = " + inc);
    AddBookFilter(Query, Book);
    Query->SQL()->Add("ORDER BY Page_No");
    if (OnOpenDataSet(Query)) {
      for (TLedgerPageEnd& end : builder.PageEnds) {
        end.Changed = !Query->Locate("Page_No", Variant(end.Page_No)) || !SamePageEnd(this, Query, end);
        if (end.Changed && Book->LastPrinted >= end.Page_No) Book->LastPrinted = end.Page_No - 1;
      }
      TaskPages = builder.PageEnds;
    }
    Query->Close();
  }

  // End of the build.
  Book->PageCount = pages;
  Source->Close();
  Target->First();
  return Target->IsEmpty() ? 0 : 1;
}

bool TDetailLedger::IsPageToRecord(const TLedgerPageEnd& end) const {
  return end.Changed && end.Page_No <= TaskPrintedThrough;
}

AnsiString TDetailLedger::PagesToRecord() const {
  AnsiString pages;
  for (const TLedgerPageEnd& end : TaskPages)
    if (IsPageToRecord(end))
      pages += (pages.IsEmpty() ? "" : ", ") + IntToStr(end.Page_No);
  return pages;
}

void TDetailLedger::RecordPrintedPages(_LedgerStruct* Book) {
  struct TPagesDone {
    std::vector<TLedgerPageEnd>& Pages;
    ~TPagesDone() { Pages.clear(); }
  } done{TaskPages};
  if (PagesToRecord().IsEmpty()) return;

  // One transaction on a connection of the worker's own.
  TADOConnection connection(nullptr);
  connection.LoginPrompt = false;
  connection.SetConnectionString(OnGetConnection());
  AnsiString reason;
  bool written = false;
  try {
    written = RunInTransaction(&connection, [&] { WritePageRecords(&connection, Book); }, {}, reason);
  } catch (const std::exception& e) {
    // The connection did not open, or its transaction did not begin.
    reason = e.what();
  }
  if (!written) throw EDatabaseError("已満页打印记录没有写入: " + reason);
}

void TDetailLedger::WritePageRecords(TADOConnection* Connection, _LedgerStruct* Book) {
  AnsiString inc = IntToStr(OnGetInc());
  AnsiString printed = PagesToRecord();
  if (printed.IsEmpty()) return;
  TADOQuery pages(nullptr);
  pages.SetConnection(Connection);

  // Recorders of one account queue here, so that a page never gets a second record: the row
  // stays locked until the transaction ends.
  pages.SQL()->SetText("UPDATE QM_A_ITEM SET Name = Name\nWHERE Inc = " + inc + "\nAND Id = :Item");
  pages.Parameters()->ParamByName("Item")->Value = Book->Item;
  pages.ExecSQL();

  // The printed pages' records, however many each has, give way to one new record a page.
  auto bookPages = [&](const char* statement) {
    pages.SQL()->SetText(AnsiString(statement) + " FROM QM_A_PAGES\nWHERE Inc = " + inc);
    AddBookFilter(&pages, Book);
    pages.SQL()->Add("AND Page_No IN (" + printed + ")");
  };
  bookPages("DELETE");
  pages.ExecSQL();
  bookPages("SELECT *");
  pages.Open();
  AnsiString logon = OnGetLogonName();
  TDateTime now = Now();
  for (const TLedgerPageEnd& end : TaskPages) {
    if (!IsPageToRecord(end)) continue;
    pages.Append();
    pages.FieldByName("Inc")->SetAsInteger(OnGetInc());
    pages.FieldByName("IsYear")->SetAsInteger(Book->Year);
    pages.FieldByName("Item")->SetAsString(Book->Item);
    pages.FieldByName("Sub_Id")->SetAsString(Book->Sub_Id);
    pages.FieldByName("Sec_Id")->SetAsString(Book->Sec_Id);
    pages.FieldByName("Curr_Id")->SetAsString(Book->Curr_Id);
    pages.FieldByName("Page_No")->SetAsInteger(end.Page_No);
    pages.FieldByName("IsMonth")->SetAsInteger(end.IsMonth);
    pages.FieldByName("IsDay")->SetAsInteger(end.IsDay);
    pages.FieldByName("Vou_Id")->SetAsString(end.Vou_Id);
    pages.FieldByName("Vou_No")->SetAsInteger(end.Vou_No);
    pages.FieldByName("Rec_No")->SetAsInteger(end.Rec_No);
    pages.FieldByName("IsTotal")->SetAsInteger(end.IsTotal ? 1 : 0);
    for (int i = 0; i <= 9; ++i) {
      pages.FieldByName("Month" + IntToStr(i))->SetAsCurrency(end.Month[i]);
      pages.FieldByName("Total" + IntToStr(i))->SetAsCurrency(end.Total[i]);
    }
    pages.FieldByName("LogonName")->SetAsString(logon);
    pages.FieldByName("PrintTime")->SetAsDateTime(now);
    pages.Post();
  }
  pages.Close();
}
