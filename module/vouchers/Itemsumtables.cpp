/*
 * Drives one summary from choice to commit. Opening copies the dialog's choice into the form's
 * fields and fills GridDataSet, and those fields and rows then stand for what the user saw. Saving
 * and erasing pass a callback to RunTransaction, where TransQuery locks the month's counters,
 * compares the database with the fields and rows, and only then writes; a TWriteRefused thrown on
 * the way becomes the message shown. TransQuery is the one query for these steps, so a step closes
 * its result before the next reads. Lines, counter and lock period are written in that order,
 * because the lock is worked out from the new counter.
 */
#include "vouchers/Itemsumtables.h"

#include <map>
#include <string>
#include <tuple>

#include "frame/Launchers.h"
#include "frame/Transactions.h"
#include "rtl/Exceptions.h"
#include "shared/Gridcolumns.h"
#include "shared/Querylines.h"
#include "vouchers/Itemsumdialogs.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Zeldataedits.h"

TItemSumTable* _ItemSumTable = nullptr;

namespace {

// A number of a "first - last" caption: the text before the first blank, or after the first " - ".
int FirstOf(const AnsiString& text) {
  // For "3 - 17" the blank is at position 2, so "3" is read and gives 3. A caption without a blank
  // is read whole, and text that is not a number gives 0.
  int blank = text.Pos(" ");
  return StrToIntDef(blank > 0 ? text.SubString(1, blank - 1) : text, 0);
}
int LastOf(const AnsiString& text) {
  // For "3 - 17" the separator starts at position 2 and the text is taken from position 5, giving
  // 17. Without a separator the result is 0, so a single number counts as a first number without a
  // last.
  int dash = text.Pos(" - ");
  return dash > 0 ? StrToIntDef(text.SubString(dash + 3, text.Length()).Trim(), 0) : 0;
}

// What a transaction leaves behind whatever happens: the connection closed, the grid's line and
// its controls back.
class TTransactionScope {
 public:
  // The record number is taken before the write begins, since CheckSumsUnchanged and WriteSummary
  // both walk this dataset to its end. 0 stands for a closed dataset and leaves nothing to
  // restore.
  TTransactionScope(TDataSet* lines, TADOConnection* connection)
      : FControls(lines), FLines(lines), FRecNo(lines->Active() ? lines->RecNo() : 0), FConnection(connection) {}
  // The body runs before the members are destroyed, so FControls is still held while the line is
  // put back. The close is wrapped because an exception leaving a destructor would end the
  // program.
  ~TTransactionScope() {
    try {
      FConnection->Close();
    } catch (...) {
      // A connection that cannot even be closed has nothing left to keep.
    }
    // The range test covers a dataset that was closed or holds fewer rows than when the scope
    // began.
    if (FLines->Active() && FRecNo > 0 && FRecNo <= FLines->RecordCount()) FLines->SetRecNo(FRecNo);
  }
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

 private:
  TControlsHold FControls;
  TDataSet* FLines;
  int FRecNo;
  TADOConnection* FConnection;
};

// Runs `write` in one transaction; on a refusal or any failure rolls back and returns the reason.
AnsiString RunTransaction(TADOConnection* connection, const std::function<void()>& write) {
  TTransactionRules rules;
  // A refusal is already worded for the user and passes unchanged; any other failure gets a prefix
  // marking it as a database error.
  rules.Reason = [](const TWriteFailure& failure) {
    return failure.Refused ? failure.Text : "数据库错误: " + failure.Text;
  };
  // Callers judge the outcome by this text alone: empty means the write went through, anything
  // else is shown as the error.
  AnsiString reason;
  RunInTransaction(connection, write, rules, reason);
  return reason;
}

}  // namespace

TItemSumTable::TItemSumTable(TComponent* Owner) : TUserForm(Owner) {
  SetName("ItemSumTable");
  SetCaption("ItemSumTable");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 640, 420);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  DataGrid = Create<TDBGridEh>(this);
  DataGrid->SetName("DataGrid");
  DataGrid->SetParent(this);
  DataGrid->SetAlign(alClient);
  DataGrid->SetReadOnly(true);
  DataGrid->SetFooterRowCount(1);
  DataGrid->SumList()->SetActive(true);
  // With multi titles on, "|" in a caption splits it into levels, so "科目|编码" and "科目|名称" share the
  // heading 科目.
  DataGrid->SetUseMultiTitle(true);
  DataGrid->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    DataGridDrawColumnCell(s, r, c, col, st);
  };
  TColumnEh* item = AddColumn(DataGrid, "Item", "科目|编码");
  item->Footer()->SetValueType(fvtCount);
  item->Footer()->SetAlignment(taCenter);
  TColumnEh* name = AddColumn(DataGrid, "Name", "科目|名称");
  name->WordWrap = true;
  name->Footer()->SetValueType(fvtStaticText);
  name->Footer()->SetValue("合     计");
  for (const char* field : {"DBAmount", "CRAmount"}) {
    TColumnEh* amount = AddColumn(DataGrid, field, SameText(field, "DBAmount") ? "发生金额|借方" : "发生金额|贷方");
    amount->SetDisplayFormat("#0.00");
    amount->Footer()->SetValueType(fvtSum);
    amount->Footer()->SetDisplayFormat("#0.00");
    amount->Footer()->Font()->SetColor(clBlue);
    amount->Footer()->Font()->SetStyle(TFontStyles{fsBold});
  }
  AddColumn(DataGrid, "Original", "记录数")->SetAlignment(taCenter);

  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  GridDataSet = Create<TADOQuery>(this);
  GridDataSet->SetName("GridDataSet");
  ADOConnection = Create<TADOConnection>(this);
  ADOConnection->SetName("ADOConnection");
  ADOConnection->LoginPrompt = false;
  TransQuery = Create<TADOQuery>(this);
  TransQuery->SetName("TransQuery");
  TransQuery->SetConnection(ADOConnection);
  DataSource1->SetDataSet(GridDataSet);
  DataGrid->SetDataSource(DataSource1);
}

TItemSumTable::~TItemSumTable() = default;

void TItemSumTable::FormCreate(TObject*) {
  // 1. The user's rights on this screen.
  CanKeep = OnCheckRight(this, "Keep", "记帐");
  CanDelete = OnCheckRight(this, "Delete", "删除");
  // 2. The open dialog, kept for the screen's life.
  SumDialog = Create<TItemSumDialog>(this);
  _ItemSumDialog = SumDialog;
  // 3. Only opening is offered until a summary is shown.
  ToolButton(tbOpen, true);
}

void TItemSumTable::FormDestroy(TObject*) {
  // A summary screen opened later has put its own dialog into the global, which must survive this
  // one closing. The global is cleared only while it still names the dialog deleted below.
  if (_ItemSumDialog == SumDialog) _ItemSumDialog = nullptr;
  delete SumDialog;
  // The save and erase handlers test this pointer before they refresh the dialog, so it must not
  // keep the deleted address.
  SumDialog = nullptr;
}

AnsiString TItemSumTable::EntryTitle() {
  TUserEntry* entry = OnGetEntry(this);
  return entry ? entry->Title : AnsiString();
}

// Year, Month, Vou_Id, Begin_No and End_No must be set before the call, as the text is built from
// them. OpenClick and CheckSumsUnchanged share this one statement, so a difference between their
// results comes from the data and not from the query.
void TItemSumTable::SetSumLines(TADOQuery* query) const {
  SetLines(query, {"SELECT A.Item, B.Name", ",MIN(A.IsDay) AS Begin_Day", ",MAX(A.IsDay) AS IsDay",
                   ",SUM((1-A.Credit) * A.Amount) AS DBAmount", ",SUM((0-A.Credit) * A.Amount) AS CRAmount",
                   ",COUNT(*) AS Original", "FROM QM_A_BOOKS A, QM_A_ITEM B", "WHERE B.Inc = A.Inc AND B.Id = A.Item",
                   "AND A.Inc = " + IntToStr(OnGetInc()), "AND A.IsYear = " + IntToStr(Year),
                   "AND A.IsMonth = " + IntToStr(Month), "AND A.Vou_Id = :Vou_Id",
                   "AND A.Vou_No BETWEEN " + IntToStr(Begin_No) + " AND " + IntToStr(End_No), "GROUP BY Item, Name"});
  // The parameter exists only once the text naming it is set, so the value is given last.
  query->Parameters()->ParamByName("Vou_Id")->Value = Variant(Vou_Id);
}

void TItemSumTable::OpenClick() {
  TItemSumDialog* dialog = SumDialog;
  // 1. Nothing happens unless the dialog is confirmed.
  if (!dialog || dialog->ShowModal() != mrOk) return;
  if (dialog->PageControl->ActivePageIndex() == 0) {
    // 2. A new summary.
    AnsiString kind = dialog->VoucherList->Text();
    // For "A Cash" the blank is at position 2: the kind becomes "A" and the name "Cash". Only the
    // first blank divides, so a name may contain blanks itself.
    int blank = kind.Pos(" ");
    Vou_Id = blank > 0 ? kind.SubString(1, blank - 1) : kind;
    VoucherName = blank > 0 ? kind.SubString(blank + 1, kind.Length()) : AnsiString();
    Begin_No = dialog->BeginNumber->Value().IsBlank() ? 0 : dialog->BeginNumber->Value().AsInteger();
    End_No = dialog->EndNumber->Value().IsBlank() ? 0 : dialog->EndNumber->Value().AsInteger();
    Year = StrToIntDef(dialog->YearList->Text(), 0);
    Month = StrToIntDef(dialog->MonthList->Text(), 0);
    GridDataSet->Close();
    SetSumLines(GridDataSet);
    GridDataSet->Open();
    {
      TControlsHold controls(GridDataSet);
      // 0 and 32 lie outside the days of a month, so the first row replaces both. A run without
      // rows keeps them.
      IsDay = 0;
      Begin_Day = 32;
      TField* lastDay = GridDataSet->FieldByName("IsDay");
      TField* firstDay = GridDataSet->FieldByName("Begin_Day");
      for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
        IsDay = std::max(IsDay, lastDay->AsInteger());
        Begin_Day = std::min(Begin_Day, firstDay->AsInteger());
      }
      // The walk ends behind the last row; the grid should open on its first.
      GridDataSet->First();
    }
    Sum_No = 0;
    // With SumCount 10 and KeepCount 20, the run 11 to 18 may be saved; 12 to 18 would leave
    // voucher 11 out, and 11 to 21 reaches a voucher not yet posted. A run whose end lies before
    // its start selects no rows and is stopped by the IsEmpty test.
    bool save = CanKeep && !GridDataSet->IsEmpty() && dialog->SumCount + 1 == Begin_No && dialog->KeepCount >= End_No &&
                PeriodOpen(dialog->LockPeriod, Year, Month);
    // A forecast for the print title: with three saved summaries it shows 4. It relies on the
    // numbers running from 1 without gaps; WriteSummary takes the real number from the table.
    if (save) Sum_No = dialog->SumNoList->Items()->Count() + 1;
    ToolButton(tbSave, save);
    ToolButton(tbErase, false);
  } else {
    // 3. A saved summary.
    Begin_Day = FirstOf(dialog->DayBetween->Caption());
    // The days matter beyond display: after an erase the same lines may be saved again, and
    // CheckSumsUnchanged then compares both days.
    IsDay = LastOf(dialog->DayBetween->Caption());
    Begin_No = FirstOf(dialog->NumberBetween->Caption());
    End_No = LastOf(dialog->NumberBetween->Caption());
    VoucherName = dialog->VoucherName->Caption();
    Vou_Id = dialog->VoucherCode->Caption();
    Year = StrToIntDef(dialog->YearList->Text(), 0);
    Month = StrToIntDef(dialog->MonthList->Text(), 0);
    Sum_No = StrToIntDef(dialog->SumNoList->Text(), 0);
    GridDataSet->Close();
    SetLines(GridDataSet,
             {"SELECT A.Item, B.Name, A.DBAmount, A.CRAmount, A.Original", "FROM QM_A_GENERAL A, QM_A_ITEM B",
              "WHERE B.Inc = A.Inc AND B.Id = A.Item", "AND A.Inc = " + IntToStr(OnGetInc()),
              "AND A.IsYear = " + IntToStr(Year), "AND A.IsMonth = " + IntToStr(Month),
              "AND A.Sum_No = " + IntToStr(Sum_No), "ORDER BY Item"});
    GridDataSet->Open();
    ToolButton(tbSave, false);
    // Only the month's last summary is offered, which keeps the numbers free of gaps: with four in
    // the list, only number 4 qualifies. The lock may equal this month, because erasing can take
    // that lock back; a later lock rules the erase out.
    ToolButton(tbErase, CanDelete && !GridDataSet->IsEmpty() && dialog->SumNoList->Items()->Count() == Sum_No &&
                            PeriodIndex(Year, Month) >= dialog->LockPeriod);
  }
  // 4. Printing only with rows; the caption names the summary.
  bool rows = GridDataSet->Active() && !GridDataSet->IsEmpty();
  ToolButton(tbPrinter, rows);
  ToolButton(tbPreview, rows);
  SetCaption(EntryTitle() + "  -  " + IntToStr(Year) + " 年 " + IntToStr(Month) + " 月份 [" + Vou_Id + "] " +
             VoucherName + "  第 " + IntToStr(Begin_No) + " 至 " + IntToStr(End_No) + " 号");
}

// ---------------------------------------------------------------------------------------------
// Inside the transactions

void TItemSumTable::AddMonthCondition(TADOQuery* query) const {
  // This adds the WHERE itself, so it must follow the statement's opening line directly, and
  // further conditions are appended after it with AND.
  query->SQL()->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  query->SQL()->Add("AND IsYear = " + IntToStr(Year));
  query->SQL()->Add("AND IsMonth = " + IntToStr(Month));
}

void TItemSumTable::AddCounterCondition(TADOQuery* query) const {
  AddMonthCondition(query);
  query->SQL()->Add("AND Id = :Id");
  query->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
}

void TItemSumTable::LockMonth() {
  // Summaries of one month, of any kind, queue here until the transaction ends: the next summary
  // number is read only after the one before is committed.
  SetLines(TransQuery, {"UPDATE QM_A_NUMBER SET SumCount = SumCount"});
  AddMonthCondition(TransQuery);
  // The update sets each counter to its own value, so no figure changes, but the rows stay
  // write-locked until commit or rollback. It has to come before the checks; otherwise two screens
  // could both pass them and then both write.
  TransQuery->ExecSQL();
}

// Leaves TransQuery open on the row so that the caller can read or edit it, and the caller closes
// it. WriteSummary and EraseSummary ignore the result on their second call, since their check has
// already found the row under the month's lock.
bool TItemSumTable::OpenCounters() {
  SetLines(TransQuery, {"SELECT * FROM QM_A_NUMBER"});
  AddCounterCondition(TransQuery);
  TransQuery->Open();
  return !TransQuery->IsEmpty();
}

int TItemSumTable::ReadKindLock() {
  int lock = 0;
  ReadKindLockPeriod(TransQuery, OnGetInc(), Vou_Id, lock);
  return lock;
}

// Repeats the conditions under which OpenClick offered the save, because counters and lock may
// have moved while the summary stood on the screen.
void TItemSumTable::CheckSaveAllowed() {
  if (!OpenCounters()) throw TWriteRefused{"本月没有该类凭证"};
  int keep = TransQuery->FieldByName("KeepCount")->AsInteger();
  int sum = TransQuery->FieldByName("SumCount")->AsInteger();
  // ReadKindLock runs its own statement on this query, so the counters are copied out and the row
  // closed first.
  TransQuery->Close();
  if (sum + 1 != Begin_No)
    throw TWriteRefused{"汇总须从第 " + IntToStr(sum + 1) + " 号凭证开始 (已汇总到第 " + IntToStr(sum) + " 号)"};
  // With KeepCount 15 and End_No 18 the save is refused and the message names 16, the first
  // voucher not yet posted.
  if (keep < End_No) throw TWriteRefused{"第 " + IntToStr(keep + 1) + " 号起的凭证尚未记帐"};
  if (!PeriodOpen(ReadKindLock(), Year, Month)) throw TWriteRefused{"该月份已结帐或尚未开放"};
}

namespace {

// The fields of one row of the summary lines, found once per walk.
struct TSumFields {
  // Build it only after the dataset is open, and do not use it after the close: the fields belong
  // to the open result.
  explicit TSumFields(TDataSet* lines)
      : Item(lines->FieldByName("Item")),
        DBAmount(lines->FieldByName("DBAmount")),
        CRAmount(lines->FieldByName("CRAmount")),
        Original(lines->FieldByName("Original")) {}
  using TSums = std::tuple<Currency, Currency, int>;
  // Currency is a fixed-point type, so two results can be compared for exact equality without a
  // rounding margin.
  TSums Sums() const { return TSums{DBAmount->AsCurrency(), CRAmount->AsCurrency(), Original->AsInteger()}; }
  TField *Item, *DBAmount, *CRAmount, *Original;
};

}  // namespace

// Compares by account code and not by position, since the grouped query promises no row order.
// Equal counts together with a match for every shown row leave no room for an account added or
// dropped meanwhile.
void TItemSumTable::CheckSumsUnchanged() {
  // The run's lines as they stand now, against what the screen shows.
  std::map<std::string, TSumFields::TSums> now;
  int first = 32, last = 0;
  SetSumLines(TransQuery);
  TransQuery->Open();
  TSumFields read(TransQuery);
  TField* firstDay = TransQuery->FieldByName("Begin_Day");
  TField* lastDay = TransQuery->FieldByName("IsDay");
  for (TransQuery->First(); !TransQuery->Eof(); TransQuery->Next()) {
    now[std::string(read.Item->AsString())] = read.Sums();
    first = std::min(first, firstDay->AsInteger());
    last = std::max(last, lastDay->AsInteger());
  }
  TransQuery->Close();
  // The days are compared as well, because a voucher moved to another day leaves every sum as it
  // was, while the saved rows would carry the wrong first and last day.
  bool same = static_cast<int>(now.size()) == GridDataSet->RecordCount() && first == Begin_Day && last == IsDay;
  TSumFields shown(GridDataSet);
  for (GridDataSet->First(); same && !GridDataSet->Eof(); GridDataSet->Next()) {
    auto it = now.find(std::string(shown.Item->AsString()));
    same = it != now.end() && it->second == shown.Sums();
  }
  if (!same) throw TWriteRefused{"汇总范围内的凭证已被修改, 请重新打开"};
}

// The order is fixed: lock, check, take the number, write the lines, raise the counter, move the
// lock period. An exception at any step reaches RunTransaction, which undoes them all.
void TItemSumTable::WriteSummary() {
  LockMonth();
  CheckSaveAllowed();
  CheckSumsUnchanged();

  // The month's next number, over all kinds.
  SetLines(TransQuery, {"SELECT MAX(Sum_No) AS Sum_No FROM QM_A_GENERAL"});
  AddMonthCondition(TransQuery);
  TransQuery->Open();
  // MAX over no rows still returns one row, holding null, which reads as 0; a month's first
  // summary therefore gets number 1.
  int number = TransQuery->IsEmpty() ? 0 : TransQuery->FieldByName("Sum_No")->AsInteger();
  TransQuery->Close();
  ++number;

  SetLines(TransQuery, {"SELECT * FROM QM_A_GENERAL"});
  AddMonthCondition(TransQuery);
  // No row has this number yet, so the result opens empty and serves only to append to.
  TransQuery->SQL()->Add("AND Sum_No = " + IntToStr(number));
  TransQuery->Open();
  const AnsiString keeper = OnGetLogonName();
  const int inc = OnGetInc();
  TSumFields shown(GridDataSet), saved(TransQuery);
  TField* incF = TransQuery->FieldByName("Inc");
  TField* yearF = TransQuery->FieldByName("IsYear");
  TField* monthF = TransQuery->FieldByName("IsMonth");
  TField* numberF = TransQuery->FieldByName("Sum_No");
  TField* lastDayF = TransQuery->FieldByName("IsDay");
  TField* firstDayF = TransQuery->FieldByName("Begin_Day");
  TField* kindF = TransQuery->FieldByName("Vou_Id");
  TField* firstNoF = TransQuery->FieldByName("Begin_No");
  TField* lastNoF = TransQuery->FieldByName("End_No");
  TField* keeperF = TransQuery->FieldByName("Keep_Man");
  for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
    TransQuery->Append();
    incF->SetAsInteger(inc);
    yearF->SetAsInteger(Year);
    monthF->SetAsInteger(Month);
    numberF->SetAsInteger(number);
    lastDayF->SetAsInteger(IsDay);
    firstDayF->SetAsInteger(Begin_Day);
    kindF->SetAsString(Vou_Id);
    firstNoF->SetAsInteger(Begin_No);
    lastNoF->SetAsInteger(End_No);
    saved.Item->SetAsString(shown.Item->AsString());
    saved.DBAmount->SetAsCurrency(shown.DBAmount->AsCurrency());
    saved.CRAmount->SetAsCurrency(shown.CRAmount->AsCurrency());
    saved.Original->SetAsInteger(shown.Original->AsInteger());
    keeperF->SetAsString(keeper);
    TransQuery->Post();
  }
  TransQuery->Close();

  // The summary counter.
  OpenCounters();
  TransQuery->Edit();
  // The counter holds the last summarised voucher number, not a count of summaries: after the run
  // 11 to 18 it is 18, and the next run must begin at 19.
  TransQuery->FieldByName("SumCount")->SetAsInteger(End_No);
  TransQuery->Post();
  TransQuery->Close();

  // Must follow the counter update, because ReadMonthState reads SumCount back to decide whether
  // this month is now done.
  MoveLockForward();
  // Set before the commit, which can still fail; SaveClick then puts the earlier number back.
  Sum_No = number;
}

TItemSumTable::TMonthState TItemSumTable::ReadMonthState(int period) {
  int year = 0, month = 0;
  PeriodOfIndex(period, year, month);
  SetLines(TransQuery, {"SELECT EditCount, KeepCount, SumCount FROM QM_A_NUMBER", "WHERE Inc = " + IntToStr(OnGetInc()),
                        "AND Id = :Id", "AND IsYear = " + IntToStr(year), "AND IsMonth = " + IntToStr(month)});
  TransQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
  TransQuery->Open();
  TMonthState state = msEmpty;
  if (!TransQuery->IsEmpty()) {
    int edit = TransQuery->FieldByName("EditCount")->AsInteger();
    int keep = TransQuery->FieldByName("KeepCount")->AsInteger();
    int sum = TransQuery->FieldByName("SumCount")->AsInteger();
    // Counters 20, 20 and 18 make the month open, 20, 20 and 20 summarised. Three zeros count as
    // empty, just like a month without a row.
    if (edit != keep || keep != sum)
      state = msOpen;
    else if (sum > 0)
      state = msSummarised;
  }
  TransQuery->Close();
  return state;
}

void TItemSumTable::MoveLockForward() {
  // The lock moves to the latest summarised month of the two open ones, but never past a month that
  // still holds vouchers not posted or not summarised: those must reach the general ledger first.
  // A month without vouchers holds nothing back, and no lock comes to rest on one.
  const int lock = ReadKindLock();
  int target = lock;
  // With the lock at March, April open and May summarised, the loop stops at April and the lock
  // stays. Once April is summarised, the next save passes both months and the lock goes straight
  // to May. With April empty and May summarised it also reaches May.
  for (int period = lock + 1; period <= lock + 2; ++period) {
    TMonthState state = ReadMonthState(period);
    if (state == msOpen) break;
    if (state == msSummarised) target = period;
  }
  if (target == lock) return;
  int year = 0, month = 0;
  PeriodOfIndex(target, year, month);
  SetLines(TransQuery, {"UPDATE QM_A_VOUCHER SET LockYear = " + IntToStr(year) + ", LockMonth = " + IntToStr(month),
                        "WHERE Inc = " + IntToStr(OnGetInc()), "AND Id = :Id"});
  TransQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
  TransQuery->ExecSQL();
}

void TItemSumTable::SaveClick() {
  AnsiString reason;
  {
    // The inner block ends the scope before any message appears, so the connection is closed and
    // the grid restored while the user reads it.
    TTransactionScope scope(GridDataSet, ADOConnection);
    int given = Sum_No;
    reason = RunTransaction(ADOConnection, [this] {
      // The right is asked for again here, as CanKeep dates from the screen's creation and only
      // governs the button.
      if (AnsiString why = MissingRight("Keep", "记帐"); !why.IsEmpty()) throw TWriteRefused{why};
      WriteSummary();
    });
    if (!reason.IsEmpty()) Sum_No = given;
  }
  if (!reason.IsEmpty()) {
    OnShowError(this, "科目汇总表没有保存: " + reason);
    return;
  }
  if (SumDialog) SumDialog->ComboBoxChange(SumDialog->MonthList);
  ToolButton(tbSave, false);
  // The summary just saved is the month's last, so it can be erased at once without being
  // reopened.
  ToolButton(tbErase, CanDelete);
}

void TItemSumTable::CheckEraseAllowed() {
  // The month's last summary, the one the screen shows.
  SetLines(TransQuery, {"SELECT MAX(Sum_No) AS Sum_No FROM QM_A_GENERAL"});
  AddMonthCondition(TransQuery);
  TransQuery->Open();
  int last = TransQuery->IsEmpty() ? 0 : TransQuery->FieldByName("Sum_No")->AsInteger();
  TransQuery->Close();
  if (last != Sum_No) throw TWriteRefused{"只能删除本月最后一张科目汇总表 (第 " + IntToStr(last) + " 号)"};
  SetLines(TransQuery, {"SELECT DISTINCT Vou_Id, Begin_No, End_No FROM QM_A_GENERAL"});
  AddMonthCondition(TransQuery);
  TransQuery->SQL()->Add("AND Sum_No = " + IntToStr(Sum_No));
  TransQuery->Open();
  // The number alone does not identify a summary: another user may have erased it and saved a
  // different run under the same number. Every row of a summary carries the same kind and run, so
  // DISTINCT must give exactly one row.
  bool same = TransQuery->RecordCount() == 1 && TransQuery->FieldByName("Vou_Id")->AsString() == Vou_Id &&
              TransQuery->FieldByName("Begin_No")->AsInteger() == Begin_No &&
              TransQuery->FieldByName("End_No")->AsInteger() == End_No;
  TransQuery->Close();
  if (!same) throw TWriteRefused{"该科目汇总表已被修改, 请重新打开"};
  // No later summary of the kind, and the month not locked by a later one.
  if (!OpenCounters()) throw TWriteRefused{"本月没有该类凭证"};
  int sum = TransQuery->FieldByName("SumCount")->AsInteger();
  TransQuery->Close();
  // A higher counter means a later run of this kind builds on this one; taking the counter back
  // would then leave that run summarised beyond it.
  if (sum != End_No) throw TWriteRefused{"该类凭证已汇总到第 " + IntToStr(sum) + " 号"};
  if (ReadKindLock() > PeriodIndex(Year, Month)) throw TWriteRefused{"以后的月份已经结帐"};
}

void TItemSumTable::EraseSummary() {
  LockMonth();
  CheckEraseAllowed();
  SetLines(TransQuery, {"DELETE FROM QM_A_GENERAL"});
  AddMonthCondition(TransQuery);
  TransQuery->SQL()->Add("AND Sum_No = " + IntToStr(Sum_No));
  TransQuery->ExecSQL();

  OpenCounters();
  // Read before SumCount changes: true when this run reached the last voucher entered and posted,
  // which is when it could have closed the month.
  bool complete = TransQuery->FieldByName("EditCount")->AsInteger() == End_No &&
                  TransQuery->FieldByName("KeepCount")->AsInteger() == End_No;
  TransQuery->Edit();
  // Undoes the save's step: erasing the run 11 to 18 returns the counter to 10, so a new run may
  // begin at 11 again.
  TransQuery->FieldByName("SumCount")->SetAsInteger(Begin_No - 1);
  TransQuery->Post();
  TransQuery->Close();

  // The lock this summary set goes back to the month before.
  if (complete && ReadKindLock() == PeriodIndex(Year, Month)) {
    // January steps back to December of the year before: year 2024, month 1 gives 2023 and 12.
    int year = Month == 1 ? Year - 1 : Year;
    int month = Month == 1 ? 12 : Month - 1;
    SetLines(TransQuery, {"UPDATE QM_A_VOUCHER SET LockYear = " + IntToStr(year) + ", LockMonth = " + IntToStr(month),
                          "WHERE Inc = " + IntToStr(OnGetInc()), "AND Id = :Id"});
    TransQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
    TransQuery->ExecSQL();
  }
}

void TItemSumTable::EraseClick() {
  AnsiString reason;
  {
    TTransactionScope scope(GridDataSet, ADOConnection);
    reason = RunTransaction(ADOConnection, [this] {
      if (AnsiString why = MissingRight("Delete", "删除"); !why.IsEmpty()) throw TWriteRefused{why};
      EraseSummary();
    });
  }
  if (!reason.IsEmpty()) {
    OnShowError(this, "科目汇总表没有删除: " + reason);
    return;
  }
  if (SumDialog) SumDialog->ComboBoxChange(SumDialog->MonthList);
  // The lines and fields of the erased summary stay on the screen, so it can be saved again; the
  // save then checks them against the books like a new run.
  ToolButton(tbSave, CanKeep);
  ToolButton(tbErase, false);
}

// ---------------------------------------------------------------------------------------------
// Printing and drawing

void TItemSumTable::PrintGrid(bool preview) {
  AnsiString title = EntryTitle() + "\r\n" + IntToStr(Year) + " 年 " + IntToStr(Month) + " 月份";
  AnsiString subtitle =
      "汇总凭证: [" + Vou_Id + "] " + VoucherName + "   " + IntToStr(Begin_No) + " - " + IntToStr(End_No);
  // Sum_No is 0 for a new run that may not be saved, and the printout then names no summary
  // number.
  if (Sum_No != 0) subtitle += "   汇总表编号: " + IntToStr(Sum_No);
  OnPrintGrid(DataGrid, title, subtitle, preview);
}

void TItemSumTable::PrinterClick() { PrintGrid(false); }
void TItemSumTable::PreviewClick() { PrintGrid(true); }

void TItemSumTable::DataGridDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnEh* Column,
                                           TGridDrawState State) {
  // A zero sum is not seen; the footers still count it.
  if (Column->FieldName().UpperCase().Pos("AMOUNT") == 0) return;
  TField* field = GridDataSet->FindField(Column->FieldName());
  if (!field || !field->AsCurrency().IsZero()) return;
  TCanvas* canvas = DataGrid->Canvas();
  // Text in the background colour vanishes when the cell is drawn again, so the value itself stays
  // untouched in the dataset.
  canvas->Font()->SetColor(canvas->Brush()->Color());
  DataGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

extern "C" TForm* ItemSumTableForm(TComponent* Owner) { return LaunchScreen<TItemSumTable>(Owner); }
