// Templates and automatic amounts on the voucher screen: storing the lines as a template, reading
// a template into a new voucher (a "*" sub-item or section becomes one line per entry with a
// balance), the amount a line computes from its kind, the menu that chooses the kind, and the
// difference line that follows the others.
//
// Amounts of balances are computed here, never by the server's arithmetic: the statements read
// SUM(Amt_<month>) and SUM(Qty_<month>), which the data layer returns exactly, and the exchange
// difference Amt − Qty × rate is formed in 128 bits, then cut to two decimals.
#include <memory>

#include "accounts/Itemdialogs.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "shared/Ledgerkinds.h"
#include "shared/Querylines.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Macrodialogs.h"
#include "vouchers/Voucherformats.h"

namespace {

// An amount exact to 1/10^8: a balance less a foreign balance times a rate of four decimals.
using TExact = Currency::Wide;
constexpr TExact ExactPerUnit = 10000;  // from Currency's 1/10^4 to 1/10^8

TExact Exact(Currency c) { return static_cast<TExact>(c.Val) * ExactPerUnit; }

// Cut toward zero to two decimals. Raises past the money range.
Currency CutToCents(TExact a) {
  TExact cents = a / (ExactPerUnit * 100);
  TExact scaled = cents * 100;
  if (scaled > INT64_MAX || scaled < INT64_MIN) throw EOverflow("The computed amount is out of the money range");
  return Currency::FromScaled(static_cast<int64_t>(scaled));
}

// Balance minus foreign balance valued at `rate`, exactly.
TExact ExchangeDifference(Currency amount, Currency quantity, Currency rate) {
  return Exact(amount) - static_cast<TExact>(quantity.Val) * rate.Val;
}

void Bind(TADOQuery* query, const char* name, const AnsiString& value) {
  query->Parameters()->ParamByName(name)->Value = Variant(value);
}

bool Editing(TDataSet* ds) { return ds->State() == dsInsert || ds->State() == dsEdit; }

// _MacroDialog names the dialog while the handler that made it runs.
class TMacroDialogScope {
 public:
  explicit TMacroDialogScope(TMacroDialog* dialog) { _MacroDialog = dialog; }
  ~TMacroDialogScope() { _MacroDialog = nullptr; }
  TMacroDialogScope(const TMacroDialogScope&) = delete;
  TMacroDialogScope& operator=(const TMacroDialogScope&) = delete;
};

// Widths as the template's columns count them.
constexpr int MacroCodeWidth = 4;
constexpr int MacroNameWidth = 36;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The template dialog's caption and fields, as both handlers fill them

void TVoucherFormat::PrepareMacroDialog(TMacroDialog* dialog, TSpeedButton* button) {
  dialog->SetCaption("凭证宏 - " + button->Caption());
  dialog->Inc = OnGetInc();
  dialog->Vou_Id = Vou_Id;
  dialog->PeriodIndex = PeriodIndex(Year, Month);
  dialog->Query = ADOQuery;
  dialog->OnOpenDataSet = OnOpenDataSet;
}

void TVoucherFormat::OpenMacroRow(const AnsiString& code) {
  SetLines(ADOQuery,
           {"SELECT * FROM QM_A_MACRO", "WHERE Inc = " + IntToStr(OnGetInc()), "AND Vou_Id = :Vou_Id", "AND Id = :Id"});
  Bind(ADOQuery, "Vou_Id", Vou_Id);
  Bind(ADOQuery, "Id", code);
}

// ---------------------------------------------------------------------------------------------
// Storing a template

void TVoucherFormat::SaveMacroClick(TObject*) {
  if (AnsiString why = MissingRight("Edit", "编辑"); !why.IsEmpty()) {
    OnShowError(this, "凭证宏没有保存: " + why);
    return;
  }
  // 1. to 5. The dialog for storing: erasing allowed, the code and summary typed.
  std::unique_ptr<TMacroDialog> dialog(Create<TMacroDialog>(this));
  TMacroDialogScope scope(dialog.get());
  dialog->BtnErase->SetVisible(true);
  PrepareMacroDialog(dialog.get(), SaveMacro);
  dialog->Excerpta->SetText(V_Excerpta->Text());
  dialog->Excerpta->SetReadOnly(false);
  dialog->Macro_Id->SetReadOnly(false);
  dialog->NotReadOnly->SetChecked(false);
  OnApplyStyle(dialog.get());
  dialog->NotReadOnlyClick(nullptr);
  // 6. Stored only when confirmed.
  if (dialog->ShowModal() != mrOk) return;
  StoreTemplate(dialog->Macro_Id->Text().Trim(), dialog->Excerpta->Text());
}

std::vector<TMacroRow> TVoucherFormat::MacroRowsOfLines() {
  std::vector<TMacroRow> rows;
  if (!GridDataSet->Active()) return rows;
  // A line still being typed counts as it stands.
  GridDataSet->CheckBrowseMode();
  int current = GridDataSet->RecNo();
  TControlsHold controls(GridDataSet);
  TFlagHold scroll(ScrollLocked, true);
  for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
    // A line whose account did not resolve is left out and takes no number.
    if (GridDataSet->FieldByName("RowDone")->AsInteger() & RowDoneMask(rdItem)) continue;
    TMacroRow row;
    row.Item = GridDataSet->FieldByName("Item")->AsString();
    row.Sub_Id = GridDataSet->FieldByName("Sub_Id")->AsString();
    row.Sec_Id = GridDataSet->FieldByName("Sec_Id")->AsString();
    row.Curr_Id = GridDataSet->FieldByName("Curr_Id")->AsString();
    row.Macro_Id = GridDataSet->FieldByName("Macro_Id")->AsInteger();
    rows.push_back(row);
  }
  if (current >= 1 && current <= GridDataSet->RecordCount()) GridDataSet->SetRecNo(current);
  return rows;
}

void TVoucherFormat::StoreTemplate(const AnsiString& code, const AnsiString& name) {
  // A code or name the table cannot hold is refused, never cut.
  if (AnsiWidth(code) > MacroCodeWidth) {
    OnShowError(this, "凭证宏编码 \"" + code + "\" 超过4个字符(汉字按2个计), 凭证宏没有保存!");
    return;
  }
  if (AnsiWidth(name) > MacroNameWidth) {
    OnShowError(this, "凭证宏摘要超过36个字符(汉字按2个计), 凭证宏没有保存!");
    return;
  }
  // 7. The lines written as the template's text.
  AnsiString text = WriteMacroDataRows(MacroRowsOfLines());
  // 8. to 10. One row, inserted or replaced; its ReadMonth stays as it was.
  OpenMacroRow(code);
  if (OnOpenDataSet(ADOQuery)) {
    try {
      if (ADOQuery->IsEmpty()) {
        ADOQuery->Insert();
        ADOQuery->FieldByName("Inc")->SetAsInteger(OnGetInc());
        ADOQuery->FieldByName("Vou_Id")->SetAsString(Vou_Id);
        ADOQuery->FieldByName("Id")->SetAsString(code);
      } else {
        ADOQuery->Edit();
      }
      ADOQuery->FieldByName("Excerpta")->SetAsString(name);
      ADOQuery->FieldByName("DataRows")->SetAsString(text);
      ADOQuery->FieldByName("ChangeMan")->SetAsString(OnGetLogonName());
      ADOQuery->Post();
    } catch (const std::exception& e) {
      // The row is written in one statement: the table stays as it was.
      if (Editing(ADOQuery)) ADOQuery->Cancel();
      OnShowError(this, "凭证宏没有保存: " + AnsiString(e.what()));
    }
  }
  // 11. Storing a template is done once until the lines change.
  ADOQuery->Close();
  OnToolButton(SaveMacro, tbUserButton, false);
}

// ---------------------------------------------------------------------------------------------
// Reading a template

void TVoucherFormat::ReadMacroClick(TObject*) {
  if (AnsiString why = MissingRight("Edit", "编辑"); !why.IsEmpty()) {
    OnShowError(this, "凭证宏没有提取: " + why);
    return;
  }
  // 1., 2. The dialog for reading: the filter box offered.
  std::unique_ptr<TMacroDialog> dialog(Create<TMacroDialog>(this));
  TMacroDialogScope scope(dialog.get());
  dialog->NotReadOnly->SetVisible(true);
  PrepareMacroDialog(dialog.get(), ReadMacro);
  OnApplyStyle(dialog.get());
  // 3. Checking the box lists the templates not read in this period.
  if (MacroFilter)
    dialog->NotReadOnly->SetChecked(true);
  else
    dialog->NotReadOnlyClick(nullptr);
  // 4. to 13. The chosen template read into the voucher.
  if (dialog->ShowModal() == mrOk) ReadTemplate(dialog->Macro_Id->Text().Trim(), dialog->PeriodIndex);
  // 14. The filter kept for the next time.
  MacroFilter = dialog->NotReadOnly->Checked();
}

void TVoucherFormat::ReadTemplate(const AnsiString& code, int period) {
  std::vector<TMacroRow> rows;
  {
    // 5. The grid's controls held while its lines are replaced.
    TControlsHold controls(GridDataSet);
    {
      TFlagHold scroll(ScrollLocked, true);
      // 6. The template, and the period it is read into.
      OpenMacroRow(code);
      if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
        V_Excerpta->SetText(ADOQuery->FieldByName("Excerpta")->AsString());
        rows = ReadMacroDataRows(ADOQuery->FieldByName("DataRows")->AsString());
        try {
          ADOQuery->Edit();
          ADOQuery->FieldByName("ReadMonth")->SetAsInteger(period);
          ADOQuery->Post();
        } catch (const std::exception& e) {
          if (Editing(ADOQuery)) ADOQuery->Cancel();
          OnShowError(this, "凭证宏的提取月份没有记录: " + AnsiString(e.what()));
        }
      }
      ADOQuery->Close();
      // 7. The voucher's lines emptied.
      GridDataSet->Close();
      GridDataSet->CreateDataSet();
      // 8. to 10. The template's lines, the difference line computed last.
      AutoRow = 0;
      int difference = 0;
      for (const TMacroRow& row : rows) {
        if (int line = AppendMacroRow(row); line != 0) difference = line;
      }
      if (difference != 0) {
        GridDataSet->SetRecNo(difference);
        CalcAutoData(127);
        AutoRow = difference;
      }
    }
    // 11. The cursor on the first line.
    GridDataSet->First();
  }
  DataGrid->Invalidate();
  // 13. A template is read once until the voucher changes.
  OnToolButton(ReadMacro, tbUserButton, false);
}

bool TVoucherFormat::IsExchangeAccount(const AnsiString& item, const AnsiString& curr) {
  if (curr == BaseCurrId) return false;
  SetLines(ADOQuery, {"SELECT Ledger FROM QM_A_ITEM", "WHERE Inc = " + IntToStr(OnGetInc()), "AND Id = :Id"});
  Bind(ADOQuery, "Id", item);
  int ledger = OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty() ? ADOQuery->FieldByName("Ledger")->AsInteger() : 0;
  ADOQuery->Close();
  return KeepsCurrency(ledger);
}

Currency TVoucherFormat::LatestRate(const AnsiString& curr) {
  Currency rate(1);
  ADOQuery->SQL()->Clear();
  for (const AnsiString& line : LatestRateLines(OnGetInc(), Year, Month)) ADOQuery->SQL()->Add(line);
  Bind(ADOQuery, "Id", curr);
  if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
    ADOQuery->First();
    Currency found = ADOQuery->FieldByName("ExRate")->AsCurrency();
    if (!found.IsZero()) rate = found;
  }
  ADOQuery->Close();
  return rate;
}

std::vector<std::pair<AnsiString, AnsiString>> TVoucherFormat::EntriesWithBalance(const TMacroRow& row, bool bySub,
                                                                                  bool bySec, bool exchange,
                                                                                  Currency rate) {
  // A NULL code stored by another program counts as the empty code.
  AnsiString columns;
  if (bySub) columns += "COALESCE(Sub_Id, '')";
  if (bySec) columns += AnsiString(columns.IsEmpty() ? "" : ", ") + "COALESCE(Sec_Id, '')";
  AnsiString selected;
  if (bySub) selected += "COALESCE(Sub_Id, '') AS Sub_Id, ";
  if (bySec) selected += "COALESCE(Sec_Id, '') AS Sec_Id, ";
  const AnsiString month = IntToStr(Month);
  SetLines(ADOQuery, {"SELECT " + selected + "SUM(Amt_" + month + ") AS Amount, SUM(Qty_" + month +
                          ") AS Quantity FROM QM_A_BALANCE",
                      "WHERE Inc = " + IntToStr(OnGetInc()), "AND IsYear = " + IntToStr(Year), "AND Item = :Item"});
  Bind(ADOQuery, "Item", row.Item);
  if (!bySub && !row.Sub_Id.IsEmpty() && row.Sub_Id != "*") {
    ADOQuery->SQL()->Add("AND Sub_Id = :Sub_Id");
    Bind(ADOQuery, "Sub_Id", row.Sub_Id);
  }
  if (!bySec && !row.Sec_Id.IsEmpty() && row.Sec_Id != "*") {
    ADOQuery->SQL()->Add("AND Sec_Id = :Sec_Id");
    Bind(ADOQuery, "Sec_Id", row.Sec_Id);
  }
  if (!row.Curr_Id.IsEmpty()) {
    ADOQuery->SQL()->Add("AND Curr_Id = :Curr_Id");
    Bind(ADOQuery, "Curr_Id", row.Curr_Id);
  }
  ADOQuery->SQL()->Add("GROUP BY " + columns);
  // In code order, so a template gives its lines in the same order on every server.
  ADOQuery->SQL()->Add("ORDER BY " + columns);
  std::vector<std::pair<AnsiString, AnsiString>> entries;
  if (OnOpenDataSet(ADOQuery)) {
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      Currency amount = ADOQuery->FieldByName("Amount")->AsCurrency();
      Currency quantity = ADOQuery->FieldByName("Quantity")->AsCurrency();
      TExact balance = exchange ? ExchangeDifference(amount, quantity, rate) : Exact(amount);
      // A balance below a cent would give a line of 0.00, which no voucher can be saved with.
      if (CutToCents(balance).IsZero()) continue;
      entries.emplace_back(bySub ? ADOQuery->FieldByName("Sub_Id")->AsString() : AnsiString(),
                           bySec ? ADOQuery->FieldByName("Sec_Id")->AsString() : AnsiString());
    }
  }
  ADOQuery->Close();
  return entries;
}

int TVoucherFormat::AppendMacroRow(const TMacroRow& row) {
  const int mark = row.Macro_Id;
  // A "*" expands only along the dimension its kind clears, so no balance is cleared twice; the
  // exchange difference expands only on a foreign-currency line of an account kept by currency
  // (elsewhere it clears the whole account, once).
  const bool exchange = mark == 6 && IsExchangeAccount(row.Item, row.Curr_Id);
  const bool subKind = mark == 2 || mark == 4 || exchange;
  const bool secKind = mark == 3 || mark == 4 || exchange;
  const bool expandSub = subKind && row.Sub_Id == "*";
  const bool expandSec = secKind && row.Sec_Id == "*";

  if (expandSub || expandSec) {
    // 9.3. to 9.6. One line per code (pair of codes) with a balance, at the latest rate for an exchange line.
    Currency rate = exchange ? LatestRate(row.Curr_Id) : Currency(1);
    std::vector<std::pair<AnsiString, AnsiString>> entries =
        EntriesWithBalance(row, expandSub, expandSec, exchange, rate);
    // Nothing to clear: one line without the expanded codes, which stays open.
    if (entries.empty()) entries.emplace_back();
    for (const auto& [sub, sec] : entries) {
      TMacroRow line = row;
      if (expandSub) line.Sub_Id = sub;
      if (expandSec) line.Sec_Id = sec;
      AppendTemplateLine(line, true);
    }
    return 0;
  }
  // 9.7. A line without "*" goes in as it stands, computed when its mark asks for an amount.
  AppendTemplateLine(row, mark > 0 && mark != 127);
  return mark == 127 ? GridDataSet->RecNo() : 0;
}

void TVoucherFormat::AppendTemplateLine(const TMacroRow& row, bool compute) {
  GridDataSet->Append();
  // A code its column cannot hold would be cut into another code: the line keeps the codes that
  // fit and stays unresolved.
  bool fits = true;
  auto put = [&](const char* field, const AnsiString& code) {
    TField* f = GridDataSet->FieldByName(field);
    if (code.IsEmpty()) return;
    if (f->Size() > 0 && AnsiWidth(code) > f->Size()) {
      fits = false;
      return;
    }
    f->SetAsString(code);
  };
  put("Item", row.Item);
  put("Sub_Id", row.Sub_Id);
  put("Sec_Id", row.Sec_Id);
  if (AnsiWidth(row.Curr_Id) <= GridDataSet->FieldByName("Curr_Id")->Size())
    GridDataSet->FieldByName("Curr_Id")->SetAsString(row.Curr_Id);
  else
    fits = false;
  if (fits) {
    ItemDialog->FillData_Item(GridDataSet);
    if (compute) CalcAutoData(row.Macro_Id);
  }
  GridDataSet->Post();
}

// ---------------------------------------------------------------------------------------------
// Automatic amounts

int TVoucherFormat::CalcAutoData(int kind) {
  TDataSet* line = GridDataSet;
  // 1. No lines, or past the last one: nothing to compute.
  if (!line->Active()) return 1;
  if (line->Eof() && line->State() != dsInsert) return 2;
  // 2. The line's account, state and amounts.
  const int ledger = line->FieldByName("Ledger")->AsInteger();
  const int subSec = line->FieldByName("IsSubSec")->AsInteger();
  const int rowDone = line->FieldByName("RowDone")->AsInteger();
  const AnsiString curr = line->FieldByName("Curr_Id")->AsString();
  const Currency db = line->FieldByName("DBAmount")->AsCurrency();
  const Currency cr = line->FieldByName("CRAmount")->AsCurrency();
  Currency q;
  TExact a = 0;

  if (kind == 0) {
    // 3. A typed line keeps its own amount.
    a = Exact(db - cr);
  } else if (kind == 127) {
    // 4. What, standing on this line, makes the two totals equal.
    a = Exact(CRSumItem->SumValue()) - Exact(DBSumItem->SumValue()) + Exact(db - cr);
    AutoRow = line->RecNo();
  } else {
    // 5. An unresolved account has no balance.
    if (rowDone & RowDoneMask(rdItem)) return 16;
    // 6., 7. The account's balance in the voucher's month.
    const bool exchange = kind == 6 && curr != BaseCurrId && KeepsCurrency(ledger);
    const AnsiString month = IntToStr(Month);
    bool run = true;
    SetLines(ADOQuery, {"SELECT SUM(Qty_" + month + ") AS Quantity, SUM(Amt_" + month + ") AS Amount FROM QM_A_BALANCE",
                        "WHERE Inc = " + IntToStr(OnGetInc()), "AND IsYear = " + IntToStr(Year), "AND Item = :Item"});
    Bind(ADOQuery, "Item", line->FieldByName("Item")->AsString());
    // 8., 9. The line's sub-item (section) where the kind needs it: resolved, it restricts the
    // sum; "*" gives no amount; anything else refuses.
    auto restrictTo = [&](const char* field, TRowDoneBit bit) {
      if (!(rowDone & RowDoneMask(bit))) {
        ADOQuery->SQL()->Add(AnsiString("AND ") + field + " = :" + field);
        Bind(ADOQuery, field, line->FieldByName(field)->AsString());
        return true;
      }
      run = false;
      return line->FieldByName(field)->AsString() == "*";
    };
    if (subSec > 0 && (exchange || kind == 2 || kind == 4 || kind == 5) && !restrictTo("Sub_Id", rdSubItem)) return 17;
    if (subSec > 1 && (exchange || kind == 3 || kind == 4 || kind == 5) && !restrictTo("Sec_Id", rdSection)) return 18;
    // 10. A currency account's balance in the line's currency.
    if ((kind == 5 && KeepsCurrency(ledger) && MultiCurrency) || exchange) {
      if (rowDone == 0) {
        ADOQuery->SQL()->Add("AND Curr_Id = :Curr_Id");
        Bind(ADOQuery, "Curr_Id", curr);
      } else if (exchange) {
        run = false;
      } else {
        return 19;
      }
    }
    // 11. The balance read and turned into the line's amount.
    if (run) {
      if (!OnOpenDataSet(ADOQuery)) {
        ADOQuery->Close();
        return 256;
      }
      if (!ADOQuery->IsEmpty()) {
        Currency amount = ADOQuery->FieldByName("Amount")->AsCurrency();
        Currency quantity = ADOQuery->FieldByName("Quantity")->AsCurrency();
        if (exchange) {
          Currency rate = line->FieldByName("ExRate")->AsCurrency();
          a = -ExchangeDifference(amount, quantity, rate.IsZero() ? Currency(1) : rate);
        } else {
          a = -Exact(amount);
          q = -quantity;
        }
      }
    }
    ADOQuery->Close();
  }

  // 13. Nothing changes when the line already carries this kind and amount.
  if (line->FieldByName("Macro_Id")->AsInteger() == kind && a == Exact(db - cr)) return 8;
  // 16. The cut first, so that an amount past the money range leaves the line as it was.
  const Currency amount = CutToCents(a);
  // 14., 15. The line put in edit unless it already is.
  const bool postHere = !Editing(line);
  if (postHere) line->Edit();
  if (line->FieldByName("Macro_Id")->AsInteger() != kind) line->FieldByName("Macro_Id")->SetAsInteger(kind);
  // 17. Kind 0 keeps the amounts: it only turns an automatic line into a typed one.
  const bool readOnly = DataGrid->ReadOnly();
  if (kind != 0 && amount != db - cr && !readOnly) {
    if (amount > Currency()) {
      line->FieldByName("DBAmount")->SetAsCurrency(amount);
      line->FieldByName("CRAmount")->SetAsCurrency(Currency());
    } else {
      line->FieldByName("CRAmount")->SetAsCurrency(-amount);
      line->FieldByName("DBAmount")->SetAsCurrency(Currency());
    }
    // 18. The quantity stands on the side of the amount.
    const bool foreign = KeepsCurrency(ledger) && MultiCurrency && curr != BaseCurrId;
    if (kind >= 1 && kind <= 6 && rowDone == 0 && (foreign || ledger == lkStock))
      line->FieldByName("Quantity")->SetAsCurrency(amount > Currency() ? q : -q);
  }
  // 19. The line stored if it was put in edit here.
  if (postHere) line->Post();
  // 20. The automatic lines follow a changed line.
  if (!readOnly && kind != 127) UpdateAutoRows();
  return 0;
}

void TVoucherFormat::SelectDataMenu(TObject* Sender) {
  auto* entry = dynamic_cast<TMenuItem*>(Sender);
  if (!entry || !GridDataSet->Active()) return;
  // 1. The chosen kind of amount.
  const int kind = entry->Tag;
  // 2. At most one line carries the difference: the former one becomes a typed line.
  if (kind == 127 && AutoRow != 0 && AutoRow != GridDataSet->RecNo()) {
    int current = GridDataSet->RecNo();
    TControlsHold controls(GridDataSet);
    TFlagHold post(PostLocked, true);
    TFlagHold scroll(ScrollLocked, true);
    if (AutoRow <= GridDataSet->RecordCount()) {
      GridDataSet->SetRecNo(AutoRow);
      if (GridDataSet->FieldByName("Macro_Id")->AsInteger() == 127) {
        GridDataSet->Edit();
        GridDataSet->FieldByName("Macro_Id")->SetAsInteger(0);
        GridDataSet->Post();
      }
    }
    if (current >= 1 && current <= GridDataSet->RecordCount()) GridDataSet->SetRecNo(current);
  }
  // 3. A line that stops carrying the difference frees the place.
  if (GridDataSet->FieldByName("Macro_Id")->AsInteger() == 127 && kind != 127) AutoRow = 0;
  // 4. The amount computed and the line stored.
  if (CalcAutoData(kind) == 0 && Editing(GridDataSet)) GridDataSet->Post();
}

void TVoucherFormat::DataGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  // 1. A right click on the current line's debit or credit cell.
  if (Button != mbRight || !GridDataSet->Active()) return;
  TField* field = DataGrid->SelectedField();
  if (!field) return;
  AnsiString name = field->FieldName().UpperCase();
  if (name != "DBAMOUNT" && name != "CRAMOUNT") return;
  TRect cell = DataGrid->CellRect(DataGrid->Col(), DataGrid->Row());
  if (cell.Right <= cell.Left || X < cell.Left || X > cell.Right || Y < cell.Top || Y > cell.Bottom) return;
  // 2. The line's state and account.
  const int rowDone = GridDataSet->FieldByName("RowDone")->AsInteger();
  const int kind = GridDataSet->FieldByName("Macro_Id")->AsInteger();
  const int ledger = GridDataSet->FieldByName("Ledger")->AsInteger();
  const int subSec = GridDataSet->FieldByName("IsSubSec")->AsInteger();
  const AnsiString curr = GridDataSet->FieldByName("Curr_Id")->AsString();
  TPoint at = DataGrid->ClientToScreen(Point(X, Y));
  // 3. to 9. The entries the line's account and state allow.
  auto resolved = [rowDone](TRowDoneBit bit) { return (rowDone & RowDoneMask(bit)) == 0; };
  ItemBalance->SetEnabled(resolved(rdItem));
  SubItemBalance->SetVisible(ItemBalance->Enabled() && subSec != 0 &&
                             (resolved(rdSubItem) || GridDataSet->FieldByName("Sub_Id")->AsString() == "*"));
  SectionBalance->SetVisible(ItemBalance->Enabled() && subSec > 1 &&
                             (resolved(rdSection) || GridDataSet->FieldByName("Sec_Id")->AsString() == "*"));
  SubSecBalance->SetVisible(SubItemBalance->Visible() && SectionBalance->Visible());
  const bool foreign = MultiCurrency && KeepsCurrency(ledger) && curr != BaseCurrId;
  CurrencyBalance->SetVisible(rowDone == 0 && foreign);
  ExchangeBalance->SetVisible(foreign);
  for (TMenuItem* entry : {UserInput, VoucherBalance}) {
    entry->SetVisible(true);
    entry->SetEnabled(true);
  }
  // 10. One check mark: the line's kind, or the typed amount when that entry is hidden.
  TMenuItem* checked = UserInput;
  for (TMenuItem* entry : {UserInput, VoucherBalance, ItemBalance, SubItemBalance, SectionBalance, SubSecBalance,
                           CurrencyBalance, ExchangeBalance})
    if (entry->Tag == kind && entry->Visible()) checked = entry;
  checked->SetChecked(true);
  // 11. The menu at the click.
  SelectAutoData->Popup(at.X, at.Y);
}

void TVoucherFormat::UpdateAutoRows() {
  if (AutoRow == 0 || !GridDataSet->Active()) return;
  int current = GridDataSet->RecNo();
  TControlsHold controls(GridDataSet);
  TFlagHold scroll(ScrollLocked, true);
  if (GridDataSet->Locate("Macro_Id", Variant(127))) {
    AutoRow = GridDataSet->RecNo();
    CalcAutoData(127);
  } else {
    AutoRow = 0;
  }
  if (current >= 1 && current <= GridDataSet->RecordCount()) GridDataSet->SetRecNo(current);
}
