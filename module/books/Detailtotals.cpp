/*
 * Totals an account's balance rows in a local table whose fields and grid columns are rebuilt at
 * each confirmed open. OpenClick reads the dialog, picks one of three layouts (quantity or
 * currency, plain amount, cross table), creates the table, gets the SQL of the wanted value from
 * DetailTotalExpressions and lets FillRows copy the result. The layout methods add the field
 * definitions, so they have to run before CreateDataSet. ColumnMap ties the steps together: when
 * DefineCrossLayout has put columns into it, the sort order and FillRows treat the table as a
 * cross table.
 */
#include "books/Detailtotals.h"

#include <map>

#include "books/Detailtotalopens.h"
#include "dbctrls/GridColumnsEh.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "shared/Ledgerkinds.h"
#include "shared/Scopeguards.h"

TDetailTotal* _DetailTotal = nullptr;

extern "C" TForm* DetailTotalForm(TComponent* Owner) { return LaunchScreen<TDetailTotal>(Owner); }

using namespace books;

// Returns the SQL for the quantity and for the amount, in that order, both built from the same
// pattern. First must be at least 1 for kinds 0 and 2, which use the balance of month First - 1;
// column 0 holds the opening balance.
std::pair<AnsiString, AnsiString> DetailTotalExpressions(int Kind, bool Credit, int First, int Last) {
  AnsiString before = IntToStr(First - 1), last = IntToStr(Last);
  auto debits = [&](const char* column) {
    AnsiString sum;
    // Months 2 to 4 give DBAmt_2+DBAmt_3+DBAmt_4. A range whose first month lies after its last
    // gives "0", which keeps the statement valid.
    for (int m = First; m <= Last; ++m) sum += (sum.IsEmpty() ? "" : "+") + AnsiString(column) + IntToStr(m);
    return sum.IsEmpty() ? AnsiString("0") : sum;
  };
  auto expression = [&](const char* balance, const char* debit) {
    AnsiString b(balance);
    switch (Kind) {
      // Net turnover is the change of the balance: for months 2 to 4 it is Amt_4-Amt_1 on the
      // debit side and Amt_1-Amt_4 on the credit side. Balances of 100 and 130 give 30 or -30.
      case 0: return Credit ? b + before + "-" + b + last : b + last + "-" + b + before;
      case 1: return debits(debit);
      case 2: return b + before + "+" + debits(debit) + "-" + b + last;
      // Credit turnover follows from the other figures: a balance of 100 before, debits of 50 and
      // a balance of 120 after give 100 + 50 - 120 = 30.
      default: return Credit ? "-" + b + last : b + last;
    }
  };
  return {expression("Qty_", "DBQty_"), expression("Amt_", "DBAmt_")};
}

TDetailTotal::TDetailTotal(TComponent* Owner) : TUserForm(Owner) {
  SetName("DetailTotal");
  SetCaption("明细汇总表");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 640, 460);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  ADODataSet = Create<TADODataSet>(this);
  ADODataSet->SetName("ADODataSet");
  DataSource = AddSource(this, "DataSource", ADODataSet);
  SumGrid = AddGrid(this, this, "SumGrid", DataSource,
                    [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
                      SumGridDrawColumnCell(s, r, c, col, st);
                    });
  SumGrid->SetFooterRowCount(1);
  SumGrid->SumList()->SetActive(true);
  // Fills the grid until the first confirmed open, which clears the columns and adds its own.
  TColumnEh* serial = AddTotalColumn("Id", "序号", 40);
  serial->Footer()->SetValueType(fvtCount);
}

void TDetailTotal::FormCreate(TObject*) {
  OpenDialog = Create<TDetailTotalOpen>(this);
  OnToolButton(this, tbOpen, true);
}

void TDetailTotal::FormDestroy(TObject*) {
  ADODataSet->Close();
  SumGrid->Columns()->Clear();
  delete OpenDialog;
  OpenDialog = nullptr;
}

TColumnEh* TDetailTotal::AddTotalColumn(const char* Field, const AnsiString& Title, int Width) {
  TColumnEh* column = AddColumn(SumGrid, Field, Title.c_str(), {.Width = Width});
  column->SetLayout(tlCenter);
  return column;
}

void TDetailTotal::FillColumnLists(TColumnEh* Column, TComboBoxEx* Box) { FillCodeColumnLists(Column, Box); }

// Shows one field in two columns, once as the bare code and once as a name through the lists
// filled from Box. The name column is returned so that the caller can put a footer text under it.
TColumnEh* TDetailTotal::AddCodeColumns(const char* Field, int Size, const char* Group, int CodeWidth, int NameWidth,
                                        TComboBoxEx* Box) {
  ADODataSet->FieldDefs()->Add(Field, ftString, Size);
  AnsiString group(Group);
  AddTotalColumn(Field, group + "|编码", CodeWidth);
  TColumnEh* name = AddTotalColumn(Field, group + "|名称", NameWidth);
  FillColumnLists(name, Box);
  return name;
}

void TDetailTotal::OpenClick() {
  // 1. and 2. Nothing happens unless the dialog is confirmed; the caption names the choice.
  if (OpenDialog->ShowModal() != mrOk) return;
  SetCaption(EntryTitle(this) + "  -  " + OpenDialog->GetDescription());
  // 3. The account and its properties.
  ItemCode = OpenDialog->ChosenItemCode();
  // Emptied before the layout is chosen, as entries left from the last account would make this one
  // look like a cross table.
  ColumnMap.clear();
  int ledger = OpenDialog->AccountProperty(ItemCode, ".Ledger");
  bool sub = OpenDialog->AccountProperty(ItemCode, ".SubItem") != 0;
  bool sec = OpenDialog->AccountProperty(ItemCode, ".Section") != 0;
  // 4. What is totalled, and on which side.
  int kind = OpenDialog->DataList->ItemIndex();
  // For kinds 1 and 2 the side is hidden but still has a selection; DetailTotalExpressions ignores
  // it there and the title leaves it out.
  bool credit = OpenDialog->DataSymbol->ItemIndex() == 1;
  AnsiString dataTitle = OpenDialog->DataList->Text();
  if (kind == 0 || kind == 3) dataTitle += " (" + OpenDialog->DataSymbol->Items()->Strings(credit ? 1 : 0) + ")";
  // 5. and 6. The table's fields and the grid's columns.
  ADODataSet->Close();
  // The old table is closed before its definitions change, and the definitions are emptied because
  // the layouts only ever add to them.
  ADODataSet->FieldDefs()->Clear();
  SumGrid->Columns()->Clear();
  ADODataSet->FieldDefs()->Add("Id", ftInteger);
  AddTotalColumn("Id", "序号", 40)->SetAlignment(taCenter);
  bool foreign = KeepsQuantity(ledger);
  // Index 0 puts the sub-items across the top, so the sections become the rows. The box keeps an
  // index while hidden, which is why the value is combined with cross further down.
  bool sectionRows = OpenDialog->ColumnItem->ItemIndex() == 0;
  // Quantity or currency comes first, so such an account gets no cross table even when it has
  // sections.
  if (foreign)
    DefineForeignLayout(ledger, sub, sec, dataTitle);
  else if (!sec)
    DefineAmountLayout(sub, dataTitle);
  else
    DefineCrossLayout(sectionRows, dataTitle);
  // 7. The table created, its controls held while it fills.
  OnApplyStyle(SumGrid);
  ADODataSet->CreateDataSet();
  // Declared after CreateDataSet and held to the end of the method, so the grid doesn't follow
  // each appended row.
  TControlsHold controls(ADODataSet);

  // 8. The totals read per sub-item, section and currency.
  auto [quantity, amount] = DetailTotalExpressions(kind, credit, OpenDialog->FirstMonth(), OpenDialog->LastMonth());
  ADOQuery->Close();
  TStrings* sql = ADOQuery->SQL();
  sql->Clear();
  // There is no GROUP BY: each balance row comes back separately with its months already combined.
  // Adding rows together is left to the cross branch of FillRows.
  sql->Add("SELECT Sub_Id, Sec_Id, Curr_Id");
  sql->Add(", " + quantity + " AS Quantity");
  sql->Add(", " + amount + " AS Amount");
  sql->Add("FROM QM_A_BALANCE");
  sql->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  sql->Add("AND IsYear = " + IntToStr(OpenDialog->Year()));
  sql->Add("AND Item = :Item");
  ADOQuery->Parameters()->ParamByName("Item")->Value = ItemCode;
  OpenDialog->AddFilters(ADOQuery);
  bool cross = !ColumnMap.empty();
  // FillRows adds up neighbouring rows with the same row code, so that code has to lead the sort.
  sql->Add(cross && sectionRows ? "ORDER BY Sec_Id, Sub_Id, Curr_Id" : "ORDER BY Sub_Id, Sec_Id, Curr_Id");
  // If the read fails the table stays empty, and the print buttons are switched off below.
  if (OnOpenDataSet(ADOQuery)) FillRows(ledger, sub, sec, cross && sectionRows);
  ADOQuery->Close();

  // 9. Printing only with rows.
  ADODataSet->First();
  bool rows = !ADODataSet->IsEmpty();
  OnToolButton(this, tbPrinter, rows);
  OnToolButton(this, tbPreview, rows);
}

void TDetailTotal::DefineForeignLayout(int Ledger, bool Sub, bool Sec, const AnsiString& DataTitle) {
  TFieldDefs* defs = ADODataSet->FieldDefs();
  // The leftmost column that can carry the footer text 合计. It stays null for a stock account
  // without sub-items, hence the test at the end.
  TColumnEh* totalColumn = nullptr;
  // FillRows sets these codes under the same conditions and uses the fields without a null check,
  // so the two methods have to stay in step.
  if (Sub && Sec) totalColumn = AddCodeColumns("Sec_Id", 4, "分类", 20, 80, OpenDialog->Sec_Id);
  if (Sub) {
    TColumnEh* name = AddCodeColumns("Sub_Id", 8, "明细科目", 40, 150, OpenDialog->Sub_Id);
    if (!totalColumn) totalColumn = name;
    if (Ledger == lkStock) {
      // The unit needs no field of its own: this column shows Sub_Id again, translated into the
      // unit by its lists.
      TColumnEh* unit = AddTotalColumn("Sub_Id", "计量单位", 40);
      unit->SetAlignment(taCenter);
      FillUnitColumn(unit);
    }
  }
  if (Ledger != lkStock) {
    defs->Add("Curr_Id", ftString, 3);
    TColumnEh* currency = AddTotalColumn("Curr_Id", "币种", 40);
    currency->SetAlignment(taCenter);
    FillColumnLists(currency, OpenDialog->Curr_Id);
    if (!totalColumn) totalColumn = currency;
  }
  bool stock = Ledger == lkStock;
  for (const char* field : {"Col_1", "Col_2", "Col_3"}) defs->Add(field, ftFloat);
  SetZeroBlank(AddTotalColumn("Col_1", DataTitle + "|" + (stock ? "数量" : "原币金额"), 100));
  SetZeroBlank(AddTotalColumn("Col_2", DataTitle + "|" + (stock ? "单价" : "兑换率"), 80));
  TColumnEh* amount = AddTotalColumn("Col_3", DataTitle + "|" + (stock ? "金额" : "本位币金额"), 100);
  amount->SetDisplayFormat("#0.00");
  SetZeroBlank(amount);
  // Only the amount is summed, since quantities, currencies and prices need not be comparable from
  // row to row.
  AddSumFooter(amount);
  if (totalColumn) AddTextFooter(totalColumn, "合计");
}

void TDetailTotal::FillUnitColumn(TColumnEh* Column) {
  // Borrows the query that later reads the totals, which works because the layouts run before that
  // statement is built. It is closed again at the end.
  ADOQuery->Close();
  TStrings* sql = ADOQuery->SQL();
  sql->Clear();
  sql->Add("SELECT Id, Notes FROM QM_A_SUBITEM");
  sql->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  sql->Add("AND Item = :Item");
  sql->Add("AND Notes IS NOT NULL");
  sql->Add("AND IsClass = 0");
  sql->Add("ORDER BY Id");
  ADOQuery->Parameters()->ParamByName("Item")->Value = ItemCode;
  if (OnOpenDataSet(ADOQuery)) {
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      Column->KeyList()->Add(ADOQuery->FieldByName("Id")->AsString());
      Column->PickList()->Add(ADOQuery->FieldByName("Notes")->AsString());
    }
  }
  ADOQuery->Close();
}

void TDetailTotal::DefineAmountLayout(bool Sub, const AnsiString& DataTitle) {
  if (Sub) AddTextFooter(AddCodeColumns("Sub_Id", 8, "明细科目", 40, 150, OpenDialog->Sub_Id), "合计");
  ADODataSet->FieldDefs()->Add("Col_0", ftFloat);
  AnsiString title = DataTitle;
  int blank = title.Pos(" ");
  // "发生额 (借)" becomes "发生额|(借)", which the grid shows as a title in two levels. A title without a
  // blank, such as 借方发生额, gives position 0 and stays whole.
  if (blank > 0) title = title.SubString(1, blank - 1) + "|" + title.SubString(blank + 1, title.Length());
  TColumnEh* amount = AddTotalColumn("Col_0", title, 100);
  amount->SetDisplayFormat("#0.00");
  SetZeroBlank(amount);
  AddSumFooter(amount);
}

void TDetailTotal::DefineCrossLayout(bool SectionRows, const AnsiString& DataTitle) {
  TFieldDefs* defs = ADODataSet->FieldDefs();
  TColumnEh* rowName = SectionRows ? AddCodeColumns("Sec_Id", 4, "分类", 30, 80, OpenDialog->Sec_Id)
                                   : AddCodeColumns("Sub_Id", 8, "明细科目", 40, 150, OpenDialog->Sub_Id);
  AddTextFooter(rowName, "合计");
  TComboBoxEx* columnBox = SectionRows ? OpenDialog->Sub_Id : OpenDialog->Sec_Id;
  // Col_0 is the row total, so the cells start at Col_1.
  defs->Add("Col_0", ftFloat);
  TColumnEh* total = AddTotalColumn("Col_0", DataTitle + "|合计", 100);
  total->SetDisplayFormat("#0.00");
  SetZeroBlank(total);
  AddSumFooter(total);
  for (int i = 0; i < columnBox->Items()->Count(); ++i) {
    // Skipped entries leave gaps in the numbering: if entry 0 is skipped, the first cell column is
    // Col_2. That does no harm, because fields are looked up through ColumnMap by code.
    if (TZELDetailOpen::ClassMark(columnBox, i) == 1) continue;
    AnsiString caption = columnBox->Items()->Strings(i);
    int blank = caption.Pos(" ");
    // The text is split at its first blank, so an entry "01 A" gets 01 above A in the title.
    AnsiString text =
        blank > 0 ? caption.SubString(1, blank - 1) + "|" + caption.SubString(blank + 1, caption.Length()) : caption;
    AnsiString field = "Col_" + IntToStr(i + 1);
    defs->Add(field, ftFloat);
    TColumnEh* column = AddTotalColumn(field.c_str(), DataTitle + "|" + text, 80);
    column->SetDisplayFormat("#0.00");
    AddSumFooter(column);
    SetZeroBlank(column);
    // Should a code occur twice, emplace keeps the column of the first entry.
    ColumnMap.emplace(TZELDetailOpen::EntryCode(columnBox, i), field);
  }
}

// Expects the table to be created and ADOQuery open on its first row, sorted as OpenClick asks.
void TDetailTotal::FillRows(int Ledger, bool Sub, bool Sec, bool SectionRows) {
  bool foreign = KeepsQuantity(Ledger);
  bool cross = !ColumnMap.empty();
  bool skipZero = OpenDialog->SkipZero->Checked();
  TDataSet* q = ADOQuery;
  // Both sides' fields found once; a field the layout lacks stays null.
  TField* subId = q->FieldByName("Sub_Id");
  TField* secId = q->FieldByName("Sec_Id");
  TField* currId = q->FieldByName("Curr_Id");
  TField* quantityOf = q->FieldByName("Quantity");
  TField* amountOf = q->FieldByName("Amount");
  TField* id = ADODataSet->FieldByName("Id");
  TField* rowSub = ADODataSet->FindField("Sub_Id");
  TField* rowSec = ADODataSet->FindField("Sec_Id");
  TField* rowCurr = ADODataSet->FindField("Curr_Id");
  TField* col0 = ADODataSet->FindField("Col_0");
  TField* col1 = ADODataSet->FindField("Col_1");
  TField* col2 = ADODataSet->FindField("Col_2");
  TField* col3 = ADODataSet->FindField("Col_3");
  TField* rowCode = SectionRows ? secId : subId;
  TField* columnCode = SectionRows ? subId : secId;
  TField* rowTarget = SectionRows ? rowSec : rowSub;
  std::map<AnsiString, TField*> columns;
  if (cross)
    for (const auto& [code, field] : ColumnMap) columns.emplace(code, ADODataSet->FieldByName(field));
  // The loop has no step of its own: each branch moves the query on, the cross branch by a whole
  // group of rows. A new branch must do so too, or the loop never ends.
  while (!q->Eof()) {
    // 1. and 2. Rows without an amount skipped when asked.
    if (skipZero && amountOf->AsCurrency().IsZero()) {
      q->Next();
      continue;
    }
    // Counted before Append, so the first row gets 1.
    int number = ADODataSet->RecordCount() + 1;
    ADODataSet->Append();
    id->SetAsInteger(number);
    if (foreign) {
      // 3. The row's codes, its quantity and amount, and the price between them.
      if (Sub) rowSub->SetAsString(subId->AsString());
      if (Sub && Sec) rowSec->SetAsString(secId->AsString());
      if (Ledger != lkStock) rowCurr->SetAsString(currId->AsString());
      Currency quantity = quantityOf->AsCurrency();
      Currency amount = amountOf->AsCurrency();
      col1->SetAsFloat(quantity.ToDouble());
      col3->SetAsFloat(amount.ToDouble());
      // An amount of 300 for a quantity of 20 gives 15. A quantity of zero gives 0 instead of a
      // division by zero, and the cell is then drawn blank.
      col2->SetAsFloat(quantity.IsZero() ? 0.0 : (amount / quantity).ToDouble());
      q->Next();
    } else if (cross) {
      // 4. Every balance row of the grid row adds into its cell and into the row total; a row
      // whose column code has no column (no code, or one no longer offered) counts in the total.
      AnsiString code = rowCode->AsString();
      // Cells without a balance row hold 0 and not null; DrawZeroBlank shows them as blank.
      for (const auto& [columnName, field] : columns) field->SetAsFloat(0.0);
      rowTarget->SetAsString(code);
      Currency total;
      std::map<TField*, Currency> cells;
      // Runs at least once and stops at the first row with another row code. Amounts of 100 and 50
      // in known columns and 30 in an unknown one give cells of 100 and 50 and a total of 180.
      do {
        auto column = columns.find(columnCode->AsString());
        Currency amount = amountOf->AsCurrency();
        total += amount;
        // The first use of a cell starts it at zero, and rows that differ only in currency add
        // into the same cell.
        if (column != columns.end()) cells[column->second] += amount;
        q->Next();
      } while (!q->Eof() && rowCode->AsString() == code);
      for (const auto& [field, amount] : cells) field->SetAsFloat(amount.ToDouble());
      col0->SetAsFloat(total.ToDouble());
    } else {
      // 5. A row per sub-item with its amount.
      if (rowSub) rowSub->SetAsString(subId->AsString());
      // Without sub-items the table has no Sub_Id field, and the row shows just its number and
      // amount.
      col0->SetAsFloat(amountOf->AsCurrency().ToDouble());
      q->Next();
    }
    // 6. The row stored.
    ADODataSet->Post();
  }
}

void TDetailTotal::PrintGrid(bool Preview) {
  // The entry's title is used and not the form's caption, which already contains the description
  // passed separately here.
  OnPrintGrid(SumGrid, EntryTitle(this), OpenDialog->GetDescription(), Preview);
}

void TDetailTotal::SumGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                         TGridDrawState State) {
  DrawZeroBlank(static_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}
