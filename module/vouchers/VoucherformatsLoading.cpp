// Loading a voucher onto the voucher screen: the kind, the month's counters, the neighbours' days
// and the stored lines, and every state that follows from them; the Open command and the
// navigation buttons.
#include "accounts/Codetexts.h"
#include "accounts/Itemdialogs.h"
#include "shared/Calendar.h"
#include "shared/Querylines.h"
#include "shared/Scopeguards.h"
#include "vcl/Application.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Voucherformats.h"
#include "vouchers/Voucheropens.h"

namespace {

// Puts `text` first among the offered items of a box, once.
void OfferFirst(TDBComboBoxEh* box, const AnsiString& text) {
  // Deleting the old entry first moves a known text to the top instead of listing it twice.
  int i = box->Items()->IndexOf(text);
  if (i >= 0) box->Items()->Delete(i);
  box->Items()->Insert(0, text);
}

}  // namespace

void TVoucherFormat::BindPeriod(TADOQuery* Query) {
  Query->Parameters()->ParamByName("IsYear")->Value = Variant(Year);
  Query->Parameters()->ParamByName("IsMonth")->Value = Variant(Month);
}

void TVoucherFormat::LoadVoucher(int Year, int Month, AnsiString VouId, int Number) {
  // The counters and the lines are two readings: lines stored under a number beyond the counters
  // were saved by another user in between, so everything is read again.
  for (int reading = 0; reading < 3; ++reading) {
    LoadVoucherOnce(Year, Month, VouId, Number);
    if (StoredRows.empty() || Vou_No <= EditCount) return;
  }
  // Rows that stay beyond the counters (a failed counter query, rows written by other means) are
  // shown; no save takes loaded rows as a new voucher.
}

void TVoucherFormat::LoadVoucherOnce(int Year, int Month, const AnsiString& VouId, int Number) {
  const AnsiString inc = IntToStr(OnGetInc());

  // 1. Period and number.
  this->Year = Year;
  this->Month = Month;
  Vou_Id = VouId;
  Vou_No = Number;
  MinDay = 1;
  MaxDay = DaysInMonth(Year, Month);
  ItemDialog->RateYear = Year;
  ItemDialog->RateMonth = Month;
  V_Year->SetCaption(IntToStr(Year));
  V_Month->SetCaption(IntToStr(Month));
  V_VouNumber->SetCaption(IntToStr(Number));
  // The lines of the voucher shown before do not count for this one.
  Balanced = false;

  // 2. No template while loading, and no lines of the voucher before.
  OnToolButton(ReadMacro, tbUserButton, false);
  GridDataSet->Close();

  // 3. The kind. A kind without a row gets no title, no rule, and no open month. The month's
  // counters and the neighbours' days do not depend on it: they travel to the server with it.
  SetCounterRead();
  ADOQuery->Prefetch();
  SetNeighbourRead();
  ADOQuery->Prefetch();
  EditCount = 0;
  KeepCount = 0;
  SumCount = 0;
  AutoRow = 0;
  V_Excerpta->Items()->Clear();
  {
    bool found = false;
    AnsiString summary;
    ReadVoucherKind(found, summary);
    if (found && !summary.Trim().IsEmpty()) V_Excerpta->Items()->Add(summary);
  }

  // 4. Counters of the month.
  {
    SetCounterRead();
    TCloseOnExit close(ADOQuery);
    if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
      EditCount = ADOQuery->FieldByName("EditCount")->AsInteger();
      KeepCount = ADOQuery->FieldByName("KeepCount")->AsInteger();
      SumCount = ADOQuery->FieldByName("SumCount")->AsInteger();
    }
  }

  // 5., 6. Posted, open, and whether the voucher may be changed: a posted one only by a user who
  // may post.
  Keeped = Vou_No <= KeepCount;
  const bool open = PeriodIsOpen();
  const bool readOnly = !(CanEdit && open) || (Keeped && !CanKeep) || Summarised();
  DataGrid->SetReadOnly(readOnly);

  // 7. Columns and header editors.
  for (const char* field : {"Sub_Id", "SecName", "CurrName"}) DataGrid->FieldColumns(field)->SetButtonStyle(cbsAuto);
  TColumnEh* itemColumn = DataGrid->FieldColumns("Item");
  if (readOnly) {
    V_Transactor->Items()->Clear();
    V_Excerpta->Items()->Clear();
    V_Transactor->EditButton()->SetVisible(false);
    V_Excerpta->EditButton()->SetVisible(false);
    V_Original->EditButton()->SetVisible(false);
    itemColumn->SetButtonStyle(cbsAuto);
    ScrollLocked = true;
  } else {
    V_Transactor->Items()->SetText(HandlerList);
    V_Transactor->EditButton()->SetVisible(V_Transactor->Items()->Count() > 0);
    V_Excerpta->EditButton()->SetVisible(V_Excerpta->Items()->Count() > 0);
    V_Original->EditButton()->SetVisible(true);
    itemColumn->SetButtonStyle(cbsDropDown);
    for (const char* field : {"Item", "Sub_Id", "SecName", "CurrName", "Quantity", "DBAmount", "CRAmount"})
      DataGrid->FieldColumns(field)->SetReadOnly(false);
    ScrollLocked = false;
  }
  V_Transactor->SetReadOnly(readOnly);
  V_Excerpta->SetReadOnly(readOnly);
  V_Original->SetReadOnly(readOnly);
  OnApplyStyle(GridPanel);
  OnApplyStyle(V_Original);
  DataGrid->FieldColumns("SecName")->SetReadOnly(true);
  DataGrid->FieldColumns("CurrName")->SetReadOnly(true);

  // 8. Header reset; the summary stays, so a new voucher starts with the one shown before.
  V_Transactor->SetText(AnsiString());
  V_Original->SetValue(Variant(0));
  Edit_Man->SetCaption(OnGetLogonName());
  Keep_Man->SetCaption(AnsiString());
  Modified = false;

  // 9. The neighbours' days bound the voucher's date.
  {
    SetNeighbourRead();
    TCloseOnExit close(ADOQuery);
    if (OnOpenDataSet(ADOQuery)) {
      for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
        int number = ADOQuery->FieldByName("Vou_No")->AsInteger();
        int day = ADOQuery->FieldByName("IsDay")->AsInteger();
        if (number == Vou_No - 1) MinDay = day;
        if (number == Vou_No + 1) MaxDay = day;
      }
    }
  }
  V_Day->SetCaption(IntToStr(MinDay));

  // 10. The lines.
  StoredRows.clear();
  GridDataSet->Close();
  GridDataSet->CreateDataSet();
  {
    SetLines(TransQuery, {"SELECT * FROM QM_A_BOOKS"});
    AddVoucherCondition(TransQuery);
    TransQuery->SQL()->Add("ORDER BY Rec_No");
    TCloseOnExit close(TransQuery, ADOConnection);
    ADOConnection->Open();
    if (OnOpenDataSet(TransQuery)) {
      if (!TransQuery->IsEmpty()) {
        TransQuery->First();
        V_Day->SetCaption(IntToStr(TransQuery->FieldByName("IsDay")->AsInteger()));
        V_Transactor->SetText(TransQuery->FieldByName("Handlers")->AsString());
        V_Excerpta->SetText(TransQuery->FieldByName("Excerpta")->AsString());
        for (TDBComboBoxEh* box : {V_Transactor, V_Excerpta})
          if (!box->ReadOnly() && !box->Text().IsEmpty()) OfferFirst(box, box->Text());
        V_Original->SetValue(Variant(TransQuery->FieldByName("Original")->AsInteger()));
        Edit_Man->SetCaption(TransQuery->FieldByName("Edit_Man")->AsString());
        Keep_Man->SetCaption(TransQuery->FieldByName("Keep_Man")->AsString());
        Modified = false;
        {
          TFlagHold loading(Loading, true);
          // The grid shows the lines once they are all in, not at every field of every line.
          TControlsHold quiet(GridDataSet);
          TCodesRead codes(ItemDialog, TransQuery);
          // The fields of both sides, found once for all the lines.
          const std::vector<TField*> storedFields = StoredRowFields(TransQuery);
          std::vector<std::pair<TField*, TField*>> codeFields;  // grid field, book field
          for (const char* field : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"})
            codeFields.emplace_back(GridDataSet->FieldByName(field), TransQuery->FieldByName(field));
          TField* const bookQuantity = TransQuery->FieldByName("Quantity");
          TField* const bookAmount = TransQuery->FieldByName("Amount");
          TField* const bookCredit = TransQuery->FieldByName("Credit");
          TField* const gridQuantity = GridDataSet->FieldByName("Quantity");
          TField* const gridCredit = GridDataSet->FieldByName("CRAmount");
          TField* const gridDebit = GridDataSet->FieldByName("DBAmount");
          for (; !TransQuery->Eof(); TransQuery->Next()) {
            StoredRows.push_back(StoredRowText(storedFields));
            GridDataSet->Append();
            for (auto& [grid, book] : codeFields) grid->SetAsString(book->AsString());
            Currency quantity = bookQuantity->AsCurrency();
            Currency amount = bookAmount->AsCurrency();
            if (OnFieldAsBool(bookCredit)) {
              gridQuantity->SetAsCurrency(-quantity);
              gridCredit->SetAsCurrency(-amount);
            } else {
              gridQuantity->SetAsCurrency(quantity);
              gridDebit->SetAsCurrency(amount);
            }
            ItemDialog->FillData_Item(GridDataSet);
            GridDataSet->Post();
          }
        }
        GridDataSetAfterCancel(GridDataSet);
        GridDataSet->First();
      } else {
        bool enter = CanEdit && open;
        OnToolButton(ReadMacro, tbUserButton, enter);
        if (enter) {
          GridDataSet->Append();
          FocusEditor(V_Excerpta);
        }
      }
    }
  }

  // 11. Grid and days: a voucher that cannot be changed keeps its day.
  DataGrid->SetSelectedIndex(1);
  Modified = false;
  if (readOnly) {
    MinDay = IntOfText(V_Day->Caption(), 1);
    MaxDay = MinDay;
  }
  BtnSelDate->SetVisible(MinDay < MaxDay);

  // 12. Navigation: from the last entered voucher only a user who may enter reaches the next number.
  FirstButton->SetEnabled(Vou_No > 1);
  PriorButton->SetEnabled(Vou_No > 1);
  NextButton->SetEnabled(Vou_No < EditCount || (Vou_No == EditCount && CanEdit && open));
  LastButton->SetEnabled(Vou_No < EditCount);

  // 13. Erasing the last entered voucher, or un-posting the last posted one while not summarised.
  bool erase =
      Keeped ? CanDelete && open && Vou_No == KeepCount && Vou_No > SumCount : CanDelete && Vou_No == EditCount;
  OnToolButton(this, tbErase, erase);

  // 14., 15. Printing, the grid and the buttons follow what was loaded.
  SetPrintEnabled(Balanced && !V_Excerpta->Text().IsEmpty() && OnCheckTemplate(FormatFile));
  DataGrid->SetEnabled(GridDataSet->Active());
  UpdateToolButtons();
}

void TVoucherFormat::SetCounterRead() {
  SetLines(ADOQuery, {"SELECT * FROM QM_A_NUMBER", "WHERE Inc = " + IntToStr(OnGetInc()), "AND Id = :Id",
                      "AND IsYear = :IsYear", "AND IsMonth = :IsMonth"});
  BindPeriod(ADOQuery);
  ADOQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
}

void TVoucherFormat::SetNeighbourRead() {
  // Grouped along the book's unique index, so that no sort is needed; one day per number even
  // where its lines disagree.
  SetLines(ADOQuery, {"SELECT Vou_No, MAX(IsDay) AS IsDay FROM QM_A_BOOKS", "WHERE Inc = " + IntToStr(OnGetInc()),
                      "AND IsYear = :IsYear", "AND IsMonth = :IsMonth", "AND Vou_Id = :Vou_Id",
                      "AND Vou_No IN (:Prior, :Next)", "GROUP BY Vou_No"});
  BindPeriod(ADOQuery);
  ADOQuery->Parameters()->ParamByName("Vou_Id")->Value = Variant(Vou_Id);
  ADOQuery->Parameters()->ParamByName("Prior")->Value = Variant(Vou_No - 1);
  ADOQuery->Parameters()->ParamByName("Next")->Value = Variant(Vou_No + 1);
}

bool TVoucherFormat::ReadVoucherKind(bool& found, AnsiString& summary) {
  found = false;
  ItemRule = 0;
  ItemList->Clear();
  PanelTitle->SetCaption(AnsiString());
  ForShort->SetCaption(AnsiString());
  FormatFile = AnsiString();
  FormatSheet = AnsiString();
  LockPeriod = PeriodIndex(Year, Month);
  SetLines(ADOQuery, {"SELECT * FROM QM_A_VOUCHER", "WHERE Inc = " + IntToStr(OnGetInc()), "AND Id = :Id"});
  ADOQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
  TCloseOnExit close(ADOQuery);
  if (!OnOpenDataSet(ADOQuery)) return false;
  found = !ADOQuery->IsEmpty();
  if (found) {
    PanelTitle->SetCaption(ADOQuery->FieldByName("Name")->AsString());
    ForShort->SetCaption(ADOQuery->FieldByName("ForShort")->AsString());
    ItemRule = ADOQuery->FieldByName("ItemRule")->AsInteger();
    FormatFile = ADOQuery->FieldByName("FormatFile")->AsString();
    FormatSheet = ADOQuery->FieldByName("FormatSheet")->AsString();
    summary = ADOQuery->FieldByName("Excerpta")->AsString();
    LockPeriod =
        KindLockPeriod(ADOQuery->FieldByName("LockYear")->AsInteger(), ADOQuery->FieldByName("LockMonth")->AsInteger());
    if (ItemRule != 0)
      for (const AnsiString& code : accounts::ItemListCodes(ADOQuery->FieldByName("ItemList")->AsString()))
        ItemList->Add(code);
  }
  return true;
}

void TVoucherFormat::SetPrintEnabled(bool Enabled) {
  BtnPrinter->SetEnabled(Enabled);
  BtnPreview->SetEnabled(Enabled);
  OnToolButton(this, tbPrinter, Enabled);
  OnToolButton(this, tbPreview, Enabled);
}

void TVoucherFormat::OpenClick() {
  if (!OpenDialog) return;
  OpenDialog->LabelEdit->SetCaption(IntToStr(EditCount));
  OpenDialog->LabelKeep->SetCaption(IntToStr(KeepCount));
  OpenDialog->VouNumber->SetText(IntToStr(Vou_No));
  if (OpenDialog->ShowModal() != mrOk) return;
  AnsiString kind = OpenDialog->VoucherList->Text();
  int blank = kind.Pos(" ");
  Vou_Id = blank > 0 ? kind.SubString(1, blank - 1) : kind;
  const int number = IntOfText(OpenDialog->VouNumber->Text(), 0);
  Year = IntOfText(OpenDialog->YearList->Text(), 0);
  Month = IntOfText(OpenDialog->MonthList->Text(), 0);
  if (Mode == 1)
    LoadNewVoucher(number);
  else
    LoadVoucher(Year, Month, Vou_Id, number);
  // The clipboard step belongs to the editors that cannot be typed into.
  for (TCustomEdit* editor : {static_cast<TCustomEdit*>(V_Transactor), static_cast<TCustomEdit*>(V_Excerpta),
                              static_cast<TCustomEdit*>(V_Original)}) {
    if (editor->ReadOnly())
      editor->OnEnter = [this](TObject* Sender) { WinControlEnter(Sender); };
    else
      editor->OnEnter = nullptr;
  }
}

void TVoucherFormat::LoadNewVoucher(int number) {
  LoadVoucher(Year, Month, Vou_Id, number);
  // Each reading may find the counters moved again; a few are enough for any number of users who
  // are not saving every instant, and the save decides the number in the end anyway.
  for (int reading = 0; reading < 10 && Vou_No != EditCount + 1; ++reading)
    LoadVoucher(Year, Month, Vou_Id, EditCount + 1);
  if (Vou_No == number) return;
  Application->MessageBox(NumberMovedText(number, Vou_No) + ", 新凭证改为第 " + IntToStr(Vou_No) + " 号", Caption(),
                          MB_OK | MB_ICONINFORMATION);
}

void TVoucherFormat::FirstButtonClick(TObject*) { LoadVoucher(Year, Month, Vou_Id, 1); }
void TVoucherFormat::PriorButtonClick(TObject*) { LoadVoucher(Year, Month, Vou_Id, Vou_No - 1); }
void TVoucherFormat::NextButtonClick(TObject*) {
  // From the last voucher the screen knows, Next leads to a new one.
  if (Vou_No >= EditCount && CanEdit && PeriodIsOpen())
    LoadNewVoucher(Vou_No + 1);
  else
    LoadVoucher(Year, Month, Vou_Id, Vou_No + 1);
}
void TVoucherFormat::LastButtonClick(TObject*) { LoadVoucher(Year, Month, Vou_Id, EditCount); }
