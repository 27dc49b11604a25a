// Saving and posting the voucher shown, and erasing or un-posting it again, each in one
// transaction on the screen's own connection.
#include <algorithm>
#include <iterator>
#include <vector>

#include "frame/Transactions.h"
#include "shared/Calendar.h"
#include "shared/Querylines.h"
#include "vcl/Application.h"
#include "vouchers/Balanceposts.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Voucherformats.h"

namespace {

const char* const ChangedMeanwhile = "凭证已被其他用户修改、记帐或删除, 请重新打开";

// The stored lines of a voucher in the shape of grid lines, for the balance poster.
void AddStoredLineSelect(TADOQuery* query) {
  SetLines(query, {"SELECT Item, Sub_Id, Sec_Id, Curr_Id", ",(1-Credit*2) * Quantity AS Quantity",
                   ",(1-Credit) * Amount AS DBAmount", ",(0-Credit) * Amount AS CRAmount", "FROM QM_A_BOOKS"});
}

// What a write leaves behind whatever happens: the connection closed, the grid line that was
// current, the scroll guard and the controls of the line table.
class TWriteScope {
 public:
  TWriteScope(TDataSet* lines, bool& scrollLocked, TADOConnection* connection)
      : FControls(lines),
        FScroll(scrollLocked, true),
        FLines(lines),
        FCurrent(lines->GetBookmark()),
        FConnection(connection) {}
  ~TWriteScope() {
    try {
      FConnection->Close();
    } catch (...) {
      // A connection that cannot even be closed has nothing left to keep.
    }
    if (FLines->Active() && FLines->BookmarkValid(FCurrent)) FLines->GotoBookmark(FCurrent);
  }
  TWriteScope(const TWriteScope&) = delete;
  TWriteScope& operator=(const TWriteScope&) = delete;

 private:
  TControlsHold FControls;
  TFlagHold FScroll;
  TDataSet* FLines;
  TBookmark FCurrent;
  TADOConnection* FConnection;
};

// Puts a caption back when the command that changed it did not succeed, also when it raises.
class TCaptionRestore {
 public:
  TCaptionRestore(TLabel* label, const AnsiString& caption) : FLabel(label), FSaved(label->Caption()) {
    label->SetCaption(caption);
  }
  ~TCaptionRestore() {
    if (!FKept) FLabel->SetCaption(FSaved);
  }
  void Keep() { FKept = true; }
  TCaptionRestore(const TCaptionRestore&) = delete;
  TCaptionRestore& operator=(const TCaptionRestore&) = delete;

 private:
  TLabel* FLabel;
  AnsiString FSaved;
  bool FKept = false;
};

// The columns of a stored row that its text holds (StoredRowText).
const char* const StoredRowColumns[] = {"Rec_No", "IsDay",    "Handlers", "Excerpta", "Item",
                                        "Sub_Id", "Sec_Id",   "Curr_Id",  "Credit",   "Quantity",
                                        "Amount", "Original", "Edit_Man", "Keeped",   "Keep_Man"};

// Every column of a book row, in the order in which a save gives a line's values.
const char* const LineColumns[] = {"Inc",    "IsYear",   "IsMonth",  "IsDay",    "Vou_Id",   "Vou_No", "Vou_Sign",
                                   "Rec_No", "Handlers", "Excerpta", "Item",     "Sub_Id",   "Sec_Id", "Curr_Id",
                                   "Credit", "Quantity", "Amount",   "Original", "Edit_Man", "Keeped", "Keep_Man"};

AnsiString InsertLineText() {
  AnsiString columns, marks;
  for (const char* column : LineColumns) {
    columns += (columns.IsEmpty() ? "" : ", ") + AnsiString(column);
    marks += marks.IsEmpty() ? "?" : ", ?";
  }
  return "INSERT INTO QM_A_BOOKS (" + columns + ") VALUES (" + marks + ")";
}

// The text of a row as StoredRowText reads it once stored, from the values written (in the order
// of LineColumns, each as its field takes it).
AnsiString WrittenRowText(const std::vector<Variant>& values) {
  static const std::vector<size_t> positions = [] {
    std::vector<size_t> at;
    for (const char* column : StoredRowColumns)
      for (size_t k = 0; k < std::size(LineColumns); ++k)
        if (AnsiString(LineColumns[k]) == column) at.push_back(k);
    return at;
  }();
  AnsiString text;
  for (size_t k : positions) {
    text += values[k].AsString();
    text += '\x1f';
  }
  return text;
}

}  // namespace

AnsiString TVoucherFormat::StoredRowText(TDataSet* rows) { return StoredRowText(StoredRowFields(rows)); }

std::vector<TField*> TVoucherFormat::StoredRowFields(TDataSet* rows) {
  std::vector<TField*> fields;
  for (const char* field : StoredRowColumns) fields.push_back(rows->FieldByName(field));
  return fields;
}

AnsiString TVoucherFormat::StoredRowText(const std::vector<TField*>& fields) {
  AnsiString text;
  for (TField* field : fields) {
    text += field->AsString();
    text += '\x1f';
  }
  return text;
}

void TVoucherFormat::ReadStoredRows() {
  StoredRows.clear();
  SetLines(ADOQuery, {"SELECT * FROM QM_A_BOOKS"});
  AddVoucherCondition(ADOQuery);
  ADOQuery->SQL()->Add("ORDER BY Rec_No");
  ADOQuery->Open();
  const std::vector<TField*> fields = ADOQuery->IsEmpty() ? std::vector<TField*>() : StoredRowFields(ADOQuery);
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) StoredRows.push_back(StoredRowText(fields));
  ADOQuery->Close();
}

void TVoucherFormat::AddKindMonthCondition(TADOQuery* query, const char* kindColumn) const {
  const AnsiString kind(kindColumn);
  query->SQL()->Add("WHERE Inc = :Inc");
  query->SQL()->Add("AND IsYear = :IsYear");
  query->SQL()->Add("AND IsMonth = :IsMonth");
  query->SQL()->Add("AND " + kind + " = :" + kind);
  query->Parameters()->ParamByName("Inc")->Value = Variant(OnGetInc());
  query->Parameters()->ParamByName("IsYear")->Value = Variant(Year);
  query->Parameters()->ParamByName("IsMonth")->Value = Variant(Month);
  query->Parameters()->ParamByName(kind)->Value = Variant(Vou_Id);
}

void TVoucherFormat::AddMonthCondition(TADOQuery* query) const { AddKindMonthCondition(query, "Vou_Id"); }

void TVoucherFormat::AddVoucherCondition(TADOQuery* query) const {
  AddMonthCondition(query);
  query->SQL()->Add("AND Vou_No = :Vou_No");
  query->Parameters()->ParamByName("Vou_No")->Value = Variant(Vou_No);
}

// The counter table names the kind Id.
void TVoucherFormat::AddCounterCondition(TADOQuery* query) const { AddKindMonthCondition(query, "Id"); }

void TVoucherFormat::ExecForVoucher(const AnsiString& statement) {
  SetLines(TransQuery, {statement});
  AddVoucherCondition(TransQuery);
  TransQuery->ExecSQL();
}

void TVoucherFormat::ExecForCounter(const AnsiString& statement) {
  SetLines(TransQuery, {statement});
  AddCounterCondition(TransQuery);
  TransQuery->ExecSQL();
}

bool TVoucherFormat::RunWriteTransaction(const std::function<void()>& write, const std::function<void()>& undo) {
  TWriteScope scope(GridDataSet, ScrollLocked, ADOConnection);
  TTransactionRules rules;
  rules.Reason = [this](const TWriteFailure& failure) -> AnsiString {
    // A refusal without a reason: what was loaded no longer stands in the database.
    if (failure.Refused) return failure.Text.IsEmpty() ? AnsiString(ChangedMeanwhile) : failure.Text;
    if (EndedForAnotherWriter(failure)) return AnotherWriterReason(failure);
    if (failure.State == "23503") return CodeChangedMeanwhile(failure.Text);
    return failure.Text;
  };
  rules.Undo = undo;
  rules.RetryOnDeadlock = true;
  return RunInTransaction(ADOConnection, write, rules, WriteRefusal);
}

AnsiString TVoucherFormat::CodeChangedMeanwhile(const AnsiString& serverText) {
  // Which of the lines' codes is gone, read after the server refused the rows that name it.
  AnsiString gone;
  try {
    for (GridDataSet->First(); !GridDataSet->Eof() && gone.IsEmpty(); GridDataSet->Next()) {
      AnsiString item = GridDataSet->FieldByName("Item")->AsString();
      SetLines(TransQuery, {"SELECT Id FROM QM_A_ITEM", "WHERE Inc = :Inc", "AND Id = :Id"});
      TransQuery->Parameters()->ParamByName("Inc")->Value = Variant(OnGetInc());
      TransQuery->Parameters()->ParamByName("Id")->Value = Variant(item);
      TransQuery->Open();
      if (TransQuery->IsEmpty()) gone = item;
      TransQuery->Close();
    }
  } catch (const Exception&) {
    // Without the look-up the sentence names no code.
  }
  if (gone.IsEmpty()) return "分录中的编码刚被其他用户更改或删除, 请重新输入分录 (" + serverText + ")";
  return "科目 " + gone + " 的编码刚被其他用户更改或删除, 请重新输入该科目 (" + serverText + ")";
}

bool TVoucherFormat::OpenCountersInTransaction(int& editCount, int& keepCount, int& sumCount, bool create, int addEdit,
                                               int addKeep) {
  // Writers of one kind and month queue here: the row stays locked until the transaction ends. The
  // lock, the write of the new counts and the read of the counts are one statement; a refused write
  // rolls the new counts back with everything else.
  auto lockAndRead = [&] {
    SetLines(TransQuery, {"UPDATE QM_A_NUMBER SET EditCount = EditCount + :AddEdit, KeepCount = KeepCount + :AddKeep"});
    AddCounterCondition(TransQuery);
    TransQuery->SQL()->Add("RETURNING EditCount, KeepCount, SumCount");
    TransQuery->Parameters()->ParamByName("AddEdit")->Value = Variant(addEdit);
    TransQuery->Parameters()->ParamByName("AddKeep")->Value = Variant(addKeep);
    TransQuery->Open();
  };
  lockAndRead();
  if (create && TransQuery->IsEmpty()) {
    // The month's first voucher: the row is made, or, when another user's save makes it at the same
    // moment, waited for and then locked; a save never fails on making it.
    SetLines(TransQuery, {"INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth)", "VALUES (:Inc, :Id, :IsYear, :IsMonth)",
                          "ON CONFLICT DO NOTHING"});
    TransQuery->Parameters()->ParamByName("Inc")->Value = Variant(OnGetInc());
    TransQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
    TransQuery->Parameters()->ParamByName("IsYear")->Value = Variant(Year);
    TransQuery->Parameters()->ParamByName("IsMonth")->Value = Variant(Month);
    TransQuery->ExecSQL();
    lockAndRead();
  }
  bool found = !TransQuery->IsEmpty();
  editCount = found ? TransQuery->FieldByName("EditCount")->AsInteger() - addEdit : 0;
  keepCount = found ? TransQuery->FieldByName("KeepCount")->AsInteger() - addKeep : 0;
  sumCount = found ? TransQuery->FieldByName("SumCount")->AsInteger() : 0;
  TransQuery->Close();
  return found;
}

void TVoucherFormat::SetStoredRowsRead(bool neighbourDays) {
  // One read for the voucher's rows and, when asked, the first rows of the vouchers before and
  // after it (a voucher's rows carry one day; a neighbour of many lines is not read whole).
  SetLines(TransQuery, {"SELECT * FROM QM_A_BOOKS"});
  AddMonthCondition(TransQuery);
  TransQuery->SQL()->Add("AND Vou_No BETWEEN :First AND :Last");
  TransQuery->SQL()->Add("AND (Vou_No = :Vou_No OR Rec_No = 1)");
  TransQuery->SQL()->Add("ORDER BY Vou_No, Rec_No");
  TransQuery->Parameters()->ParamByName("First")->Value = Variant(neighbourDays ? Vou_No - 1 : Vou_No);
  TransQuery->Parameters()->ParamByName("Last")->Value = Variant(neighbourDays ? Vou_No + 1 : Vou_No);
  TransQuery->Parameters()->ParamByName("Vou_No")->Value = Variant(Vou_No);
}

void TVoucherFormat::CheckStoredRows(bool neighbourDays) {
  SetStoredRowsRead(neighbourDays);
  TransQuery->Open();
  int first = 1, last = DaysInMonth(Year, Month);
  size_t stored = 0;
  bool unchanged = true;
  const bool empty = TransQuery->IsEmpty();
  TField* const numberField = empty ? nullptr : TransQuery->FieldByName("Vou_No");
  TField* const dayField = empty ? nullptr : TransQuery->FieldByName("IsDay");
  const std::vector<TField*> storedFields = empty ? std::vector<TField*>() : StoredRowFields(TransQuery);
  for (TransQuery->First(); !TransQuery->Eof(); TransQuery->Next()) {
    const int number = numberField->AsInteger();
    if (number == Vou_No - 1) {
      first = dayField->AsInteger();
    } else if (number == Vou_No + 1) {
      last = dayField->AsInteger();
    } else {
      unchanged = unchanged && stored < StoredRows.size() && StoredRowText(storedFields) == StoredRows[stored];
      ++stored;
    }
  }
  if (neighbourDays) CheckDayAgainstNeighbours(first, last);
  if (!unchanged || stored != StoredRows.size()) throw TWriteRefused();
}

void TVoucherFormat::ReverseStoredBalances() {
  TransQuery->Close();
  AddStoredLineSelect(ADOQuery);
  AddVoucherCondition(ADOQuery);
  ADOQuery->SQL()->Add("ORDER BY Rec_No");
  ADOQuery->Open();
  PostBalances(Year, Month, ADOQuery, TransQuery, true);
  ADOQuery->Close();
}

void TVoucherFormat::WriteVoucher(bool Keep, std::vector<AnsiString>& written) {
  const bool isNew = Vou_No == EditCount + 1;
  const bool post = Keep && !Keeped;
  if (AnsiString why = LinesBalanceRefusal(); !why.IsEmpty()) throw TWriteRefused{why};

  // The counters as they stand now: an entered voucher must still be there, a new one takes the
  // next free number. The kind's lock and the stored rows of the number shown travel with the
  // counters' lock, read right after it; a number that moved meanwhile has its rows read on their own.
  SetKindLockRead(TransQuery, OnGetInc(), Vou_Id);
  TransQuery->Prefetch();
  SetStoredRowsRead(Modified);
  TransQuery->Prefetch();
  int dbEdit = 0, dbKeep = 0, dbSum = 0;
  bool counterRow = OpenCountersInTransaction(dbEdit, dbKeep, dbSum, isNew, isNew ? 1 : 0, post ? 1 : 0);
  if (isNew && !Modified) throw TWriteRefused{"凭证没有内容"};
  if (isNew) {
    // A new voucher has loaded no stored rows: lines of another user's voucher never go in as new.
    if (!StoredRows.empty()) throw TWriteRefused();
    Vou_No = dbEdit + 1;
  } else if (Vou_No > dbEdit) {
    throw TWriteRefused();  // erased meanwhile
  }
  if (Keeped != (Vou_No <= dbKeep)) throw TWriteRefused();
  if (post && Vou_No != dbKeep + 1) throw TWriteRefused{"前面还有未记帐的凭证, 凭证须按号记帐"};
  // The screen's counters follow the stored ones; the callers count this voucher in.
  EditCount = dbEdit;
  KeepCount = dbKeep;
  SumCount = dbSum;

  // The counters were set to the voucher's number as they were locked (the checks above hold them
  // to it).
  if ((isNew || post) && !counterRow) throw TWriteRefused();  // erased meanwhile: nothing to post
  if (AnsiString why = SummaryRefusal(dbSum, true); !why.IsEmpty()) throw TWriteRefused{why};

  // The rows must be those the screen loaded; they stay open on TransQuery.
  CheckStoredRows(Modified);

  if (Modified) {
    // A posted voucher that changes leaves the balances with its old lines first.
    if (Keeped) {
      ReverseStoredBalances();
      CheckStoredRows(false);
    }
    // The old lines go by one statement of their own before the new ones are written.
    if (!StoredRows.empty())
      ADOConnection->Execute(
          "DELETE FROM QM_A_BOOKS WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Vou_Id = ? AND Vou_No = ?",
          {Variant(OnGetInc()), Variant(Year), Variant(Month), Variant(Vou_Id), Variant(Vou_No)});

    const AnsiString handlers = V_Transactor->Text().Trim();
    const AnsiString summary = V_Excerpta->Text().Trim();
    const int day = StrToIntDef(V_Day->Caption().Trim(), 1);
    const int original = OriginalCount();
    const AnsiString sign = IntToStr(Month) + "." + Vou_Id + "." + IntToStr(Vou_No);
    const bool posted = post || Keeped;
    // Each line through one statement text, every column given and each value as the book
    // table's field takes it (texts cut to their columns): the rows are known as they are
    // written, and none is read back.
    std::vector<TField*> fields;
    for (const char* column : LineColumns) fields.push_back(TransQuery->FieldByName(column));
    const AnsiString insert = InsertLineText();
    // The balance rows that posting the lines reads travel with the last line's row.
    TADOQuery balanceRows(nullptr);
    if (posted) {
      balanceRows.SetConnection(ADOConnection);
      SetBalanceRowsRead(OnGetInc(), Year, GridDataSet, &balanceRows);
    }
    const int lines = GridDataSet->RecordCount();
    int recNo = 0;
    for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
      Currency db = GridDataSet->FieldByName("DBAmount")->AsCurrency();
      Currency cr = GridDataSet->FieldByName("CRAmount")->AsCurrency();
      Currency quantity = GridDataSet->FieldByName("Quantity")->AsCurrency();
      bool debit = !db.IsZero();
      std::vector<Variant> values{Variant(OnGetInc()),
                                  Variant(Year),
                                  Variant(Month),
                                  Variant(day),
                                  Variant(Vou_Id),
                                  Variant(Vou_No),
                                  Variant(sign),
                                  Variant(++recNo),
                                  Variant(handlers),
                                  Variant(summary),
                                  Variant(GridDataSet->FieldByName("Item")->AsString()),
                                  Variant(GridDataSet->FieldByName("Sub_Id")->AsString()),
                                  Variant(GridDataSet->FieldByName("Sec_Id")->AsString()),
                                  Variant(GridDataSet->FieldByName("Curr_Id")->AsString()),
                                  Variant(debit ? 0 : 1),
                                  Variant(debit ? quantity : -quantity),
                                  Variant(debit ? db : -cr),
                                  Variant(original),
                                  Variant(Edit_Man->Caption()),
                                  Variant(posted ? 1 : 0),
                                  posted ? Variant(Keep_Man->Caption()) : Variant::Null()};
      for (size_t k = 0; k < values.size(); ++k) {
        values[k] = fields[k]->Convert(values[k]);
        if (values[k].IsBlank()) values[k] = Variant::Null();
      }
      if (posted && recNo == lines) balanceRows.Prefetch();
      ADOConnection->Execute(insert, values);
      written.push_back(WrittenRowText(values));
    }
  } else if (post) {
    // Posting an unchanged voucher marks its rows and nothing else.
    for (TransQuery->First(); !TransQuery->Eof(); TransQuery->Next()) {
      TransQuery->Edit();
      TransQuery->FieldByName("Keeped")->SetAsInteger(1);
      TransQuery->FieldByName("Keep_Man")->SetAsString(Keep_Man->Caption());
      TransQuery->Post();
      written.push_back(StoredRowText(TransQuery));
    }
  } else {
    written = StoredRows;
  }
  TransQuery->Close();

  // Into the balances: a voucher being posted, or a posted one whose lines were just rewritten.
  if (post || (Keeped && Modified)) PostBalances(Year, Month, GridDataSet, TransQuery, false);
}

AnsiString TVoucherFormat::LinesBalanceRefusal() {
  Currency debit, credit;
  int lines = 0;
  try {
    for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next(), ++lines) {
      Currency db = GridDataSet->FieldByName("DBAmount")->AsCurrency();
      Currency cr = GridDataSet->FieldByName("CRAmount")->AsCurrency();
      if (GridDataSet->FieldByName("RowDone")->AsInteger() != 0 || (db.IsZero() && cr.IsZero()))
        return "第 " + IntToStr(lines + 1) + " 行分录不完整: 须有科目和金额";
      debit += db;
      credit += cr;
    }
  } catch (const EConvertError&) {
    return "借方或贷方合计超出金额的范围";
  }
  if (lines < 2 || debit != credit) return "借贷不平衡, 或有未完成的分录";
  return AnsiString();
}

void TVoucherFormat::CheckDayAgainstNeighbours(int first, int last) {
  const int day = StrToIntDef(V_Day->Caption().Trim(), 1);
  if (first <= day && day <= last) return;
  // The day picker offers the days that the number the voucher goes in under allows.
  MinDay = first;
  MaxDay = std::max(first, last);
  BtnSelDate->SetVisible(MinDay < MaxDay);
  throw TWriteRefused{"第 " + IntToStr(Vou_No) + " 号凭证的日期须在 " + IntToStr(first) + " 日至 " + IntToStr(last) +
                      " 日之间 (前后凭证的日期), 请改正凭证日期"};
}

AnsiString TVoucherFormat::SaveRefusal() {
  if (!Balanced) return "借贷不平衡, 或有未完成的分录";
  if (V_Excerpta->Text().IsEmpty()) return "摘要为空";
  // Such a text would make every export of the month unreadable for its receiver.
  if (HasControlCharacter(V_Excerpta->Text())) return "摘要中含有控制字符, 请删除后再保存";
  if (HasControlCharacter(V_Transactor->Text())) return "经手人中含有控制字符, 请删除后再保存";
  if (!PeriodIsOpen()) return "凭证所在的月份不在可录入的期间内";
  // The screen offers nothing else, and other callers (the XML import) get the same rule.
  if (!MeetsItemRule()) return "分录不符合凭证类型的科目规则";
  return AnsiString();
}

AnsiString TVoucherFormat::SaveRightRefusal(bool Keep) {
  if (!Keep || Modified)
    if (AnsiString why = MissingRight("Edit", "编辑"); !why.IsEmpty()) return why;
  if (Keep || Keeped) return MissingRight("Keep", "记帐");
  return AnsiString();
}

bool TVoucherFormat::SaveVoucher(bool Keep) {
  // A line still being typed goes in first (or, untouched, goes away), so that the lines are
  // judged as they will be stored.
  if (GridDataSet->Active()) GridDataSet->CheckBrowseMode();
  // Preconditions.
  WriteRefusal = SaveRefusal();
  if (WriteRefusal.IsEmpty()) WriteRefusal = SaveRightRefusal(Keep);
  if (!WriteRefusal.IsEmpty()) return false;

  std::vector<AnsiString> written;
  const int shownNumber = Vou_No, shownEdit = EditCount, shownKeep = KeepCount, shownSum = SumCount;
  auto undo = [&] {
    Vou_No = shownNumber;
    EditCount = shownEdit;
    KeepCount = shownKeep;
    SumCount = shownSum;
    written.clear();
  };
  if (!RunWriteTransaction([&] { WriteVoucher(Keep, written); }, undo)) return false;
  V_VouNumber->SetCaption(IntToStr(Vou_No));

  StoredRows = std::move(written);
  AnsiString handler = V_Transactor->Text().Trim();
  if (!handler.IsEmpty() && V_Transactor->Items()->IndexOf(handler) < 0) {
    V_Transactor->Items()->Insert(0, handler);
  }
  HandlerList = V_Transactor->Items()->Text();
  BtnSave->SetEnabled(false);
  OnToolButton(this, tbSave, false);
  if (Keep || Keeped) OnToolButton(KeepButton, tbUserButton, false);
  return true;
}

void TVoucherFormat::ShowNotStored(const AnsiString& what) { OnShowError(this, what + ": " + WriteRefusal); }

AnsiString TVoucherFormat::NumberMovedText(int shown, int now) {
  auto numbers = [](int from, int to) {
    return from == to ? "第 " + IntToStr(from) + " 号凭证" : "第 " + IntToStr(from) + " 至 " + IntToStr(to) + " 号凭证";
  };
  // A higher number: others entered the ones before it; a lower one: vouchers before the number
  // shown were erased, and the new voucher closes the gap.
  return now > shown ? numbers(shown, now - 1) + "已被其他用户录入" : numbers(now, shown - 1) + "已被其他用户删除";
}

void TVoucherFormat::ShowNumberTaken(int shown) {
  Application->MessageBox(NumberMovedText(shown, Vou_No) + ", 本凭证已存为第 " + IntToStr(Vou_No) + " 号", Caption(),
                          MB_OK | MB_ICONINFORMATION);
}

void TVoucherFormat::SaveClick() {
  TCaptionRestore maker(Edit_Man, OnGetLogonName());
  const int shown = Vou_No;
  if (!SaveVoucher(false)) {
    ShowNotStored("凭证没有保存");
    return;
  }
  if (Vou_No != shown) ShowNumberTaken(shown);
  Application->SetHint("第 " + IntToStr(Vou_No) + " 号凭证已保存");
  maker.Keep();
  Modified = false;
  OnToolButton(this, tbSave, false);
  BtnSave->SetEnabled(false);
  if (Vou_No == EditCount + 1) {
    ++EditCount;
    if (Mode == 1) {
      NextButton->Click();
      return;
    }
  }
  UpdateEraseButton();
}

void TVoucherFormat::BtnSaveClick(TObject*) { SaveClick(); }

void TVoucherFormat::KeepButtonClick(TObject*) {
  TCaptionRestore poster(Keep_Man, OnGetLogonName());
  const int shown = Vou_No;
  if (!SaveVoucher(true)) {
    ShowNotStored("凭证没有记帐");
    return;
  }
  if (Vou_No != shown) ShowNumberTaken(shown);
  Application->SetHint("第 " + IntToStr(Vou_No) + " 号凭证已记帐");
  poster.Keep();
  Keeped = true;
  Modified = false;
  BtnSave->SetEnabled(false);
  OnToolButton(this, tbSave, false);
  OnToolButton(KeepButton, tbUserButton, false);
  if (Vou_No == EditCount + 1) ++EditCount;
  if (Vou_No == KeepCount + 1) {
    ++KeepCount;
    if (Mode == 1 || (Mode == 2 && KeepCount < EditCount)) {
      NextButton->Click();
      return;
    }
  }
  UpdateEraseButton();
}

void TVoucherFormat::UpdateEraseButton() {
  bool erase = Keeped ? CanDelete && PeriodIsOpen() && Vou_No == KeepCount && Vou_No > SumCount
                      : CanDelete && Vou_No == EditCount;
  OnToolButton(this, tbErase, erase);
}

void TVoucherFormat::EraseClick() {
  bool ok = RunWriteTransaction([&] {
    if (AnsiString why = MissingRight("Delete", "删除"); !why.IsEmpty()) throw TWriteRefused{why};
    // What was offered when the voucher was loaded must still hold.
    int dbEdit = 0, dbKeep = 0, dbSum = 0;
    if (!OpenCountersInTransaction(dbEdit, dbKeep, dbSum, false)) throw TWriteRefused();
    TransQuery->Close();
    // Un-posting, like posting, needs the month still open under the kind's lock as it stands now.
    if (AnsiString why = SummaryRefusal(dbSum, Keeped); !why.IsEmpty()) throw TWriteRefused{why};
    bool allowed = Keeped ? CanDelete && PeriodIsOpen() && Vou_No == dbKeep && Vou_No > dbSum
                          : CanDelete && Vou_No == dbEdit && Vou_No > dbKeep;
    if (!allowed) throw TWriteRefused();
    CheckStoredRows(false);
    TransQuery->Close();

    if (Keeped) {
      ReverseStoredBalances();
      ExecForVoucher("UPDATE QM_A_BOOKS SET Keeped = 0, Keep_Man = NULL");
      ExecForCounter("UPDATE QM_A_NUMBER SET KeepCount = KeepCount - 1");
    } else {
      ExecForVoucher("DELETE FROM QM_A_BOOKS");
      ExecForCounter("UPDATE QM_A_NUMBER SET EditCount = EditCount - 1");
    }
  });
  if (!ok) {
    ShowNotStored(Keeped ? "凭证没有取消记帐" : "凭证没有删除");
    return;
  }

  if (Vou_No > 1) {
    PriorButton->Click();
  } else if (Keeped) {
    Keeped = false;
    --KeepCount;
    Keep_Man->SetCaption(AnsiString());
    ReadStoredRows();
    OnToolButton(KeepButton, tbUserButton, true);
    OnToolButton(this, tbErase, false);
  } else {
    // The lines stay as a new voucher 1; they are not stored, so saving writes them again, and
    // Save is offered as for any changed voucher.
    --EditCount;
    StoredRows.clear();
    Modified = true;
    UpdateToolButtons();
    OnToolButton(this, tbErase, false);
  }
}
