/*
 * Builds the tabs, grids, sources and footers of the balance screens and carries the steps those
 * screens have in common. The aliases in AddVoucherLineSelect are the field names
 * AddVoucherLineColumns binds to, so the two have to change together. SetZeroBlank and
 * DrawZeroBlank work together through the column's Tag. No state is kept here: the screen passes
 * in its dialog, its grid and the pointer to its viewer.
 */
#include "books/Detailscreens.h"

#include <initializer_list>

#include "books/Zeldetailopens.h"
#include "dbctrls/GridColumnsEh.h"
#include "frame/Userforms.h"
#include "shared/Gridcolumns.h"
#include "vouchers/Voucherviews.h"

namespace books {

namespace {

// The column tag of a column marked by SetZeroBlank.
constexpr long long ZeroBlankTag = 1;

}  // namespace

TPageControl* AddPageControl(TForm* screen, TNotifyEvent change) {
  TPageControl* pages = Create<TPageControl>(screen);
  pages->SetName("PageControl");
  pages->SetParent(screen);
  pages->SetAlign(alClient);
  pages->SetStyle(tsFlatButtons);
  pages->SetTabHeight(30);
  pages->OnChange = std::move(change);
  return pages;
}

TTabSheet* AddSheet(TForm* screen, TPageControl* pages, const char* name, const char* caption) {
  TTabSheet* sheet = Create<TTabSheet>(screen);
  sheet->SetName(name);
  sheet->SetPageControl(pages);
  sheet->SetCaption(caption);
  return sheet;
}

TDBGridEh* AddGrid(TForm* screen, TWinControl* parent, const char* name, TDataSource* source,
                   TDrawColumnEhCellEvent draw) {
  TDBGridEh* grid = Create<TDBGridEh>(screen);
  grid->SetName(name);
  grid->SetParent(parent);
  grid->SetAlign(alClient);
  grid->SetDataSource(source);
  grid->SetReadOnly(true);
  grid->SetUseMultiTitle(true);
  grid->OnDrawColumnCell = std::move(draw);
  return grid;
}

TDataSource* AddSource(TForm* screen, const char* name, TDataSet* dataSet) {
  TDataSource* source = Create<TDataSource>(screen);
  source->SetName(name);
  source->SetDataSet(dataSet);
  return source;
}

void AddSumFooter(TColumnEh* column) {
  column->Footer()->SetValueType(fvtSum);
  column->Footer()->SetDisplayFormat("#0.00");
  column->Footer()->Font()->SetStyle(TFontStyles{fsBold});
}

void AddTextFooter(TColumnEh* column, const char* text) {
  column->Footer()->SetValueType(fvtStaticText);
  column->Footer()->SetValue(text);
  column->Footer()->SetAlignment(taCenter);
}

TSpeedButton* AddVoucherButton(TForm* screen) {
  TSpeedButton* button = Create<TSpeedButton>(screen);
  button->SetName("BtnVoucher");
  button->SetParent(screen);
  button->SetCaption("凭证");
  button->SetBounds(0, 0, 48, 24);
  button->SetEnabled(false);
  return button;
}

void AddVoucherLineColumns(TDBGridEh* grid) {
  AddColumn(grid, "IsMonth", "日期|月", {.Width = 24})->SetAlignment(taCenter);
  AddColumn(grid, "IsDay", "日期|日", {.Width = 26})->SetAlignment(taCenter);
  AddColumn(grid, "Vou_Id", "凭证号|类别", {.Width = 42});
  AddColumn(grid, "Vou_No", "凭证号|号", {.Width = 30})->SetAlignment(taCenter);
  AddColumn(grid, "Excerpta", "摘要", {.Width = 180});
  // OpenDetailChoice finds the two quantity columns by these field names to show or hide them.
  SetZeroBlank(AddColumn(grid, "DBQuantity", "原币☉数量|借方", {.Width = 80}));
  SetZeroBlank(AddColumn(grid, "CRQuantity", "原币☉数量|贷方", {.Width = 80}));
  TColumnEh* debit = AddColumn(grid, "DBAmount", "发生额|借方", {.Width = 90});
  TColumnEh* credit = AddColumn(grid, "CRAmount", "发生额|贷方", {.Width = 90});
  for (TColumnEh* amount : {debit, credit}) {
    amount->SetDisplayFormat("#0.00");
    SetZeroBlank(amount);
  }
  // Date and voucher number stay in view when the grid is scrolled sideways; this counts on those
  // four columns being added first.
  grid->SetFrozenCols(4);
}

void AddVoucherLineSelect(TStrings* sql) {
  // IsYear has no column in the grid; it is selected because ShowVoucherOf reads it from the line.
  sql->Add("SELECT IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Excerpta, Sub_Id, Sec_Id, Curr_Id");
  // With Credit 0, a quantity of 80 gives 80 on the debit side and 0 on the credit side. With
  // Credit 1 the debit side is 0 and the credit side is the negated value, so a stored -80 comes
  // out as 80.
  sql->Add(", (1-Credit) * Quantity AS DBQuantity");
  sql->Add(", (0-Credit) * Quantity AS CRQuantity");
  sql->Add(", (1-Credit) * Amount AS DBAmount");
  sql->Add(", (0-Credit) * Amount AS CRAmount");
  sql->Add("FROM QM_A_BOOKS");
}

// The mark takes up the column's Tag, so a marked column can't use Tag for anything else.
void SetZeroBlank(TColumnEh* column) { column->Tag = ZeroBlankTag; }

void DrawZeroBlank(TDBGridEh* grid, const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state) {
  TField* field = column->Field();
  if (!field) return;
  // For an unmarked column or a value other than zero nothing is painted here, and the cell stays
  // as the grid drew it.
  if (column->Tag != ZeroBlankTag || (!field->IsNull() && !field->AsCurrency().IsZero())) return;
  TCanvas* canvas = grid->Canvas();
  // The brush holds the background of this very cell, so the repainted text vanishes into it. The
  // value in the dataset is untouched, and footers go on counting it.
  canvas->Font()->SetColor(canvas->Brush()->Color());
  grid->DefaultDrawColumnCell(rect, dataCol, column, state);
}

void ShowVoucherOf(TForm* screen, TVoucherView*& view, TDataSet* line) {
  // Without a current line there is no voucher to look up, and no viewer is made.
  if (!line->Active() || line->IsEmpty()) return;
  if (!view) {
    view = Create<TVoucherView>(screen);
    if (view->OnShow) {
      // The handler is copied and the hook cleared before the call, as ShowModal below would
      // otherwise run it a second time.
      TNotifyEvent show = view->OnShow;
      view->OnShow = nullptr;
      show(view);
    }
  }
  view->LoadVoucher(line->FieldByName("IsYear")->AsInteger(), line->FieldByName("IsMonth")->AsInteger(),
                    line->FieldByName("Vou_Id")->AsString(), line->FieldByName("Vou_No")->AsInteger());
  view->ShowModal();
}

bool OpenDetailChoice(TUserForm* screen, TDetailDataOpen* dialog, TPageControl* pages, TTabSheet* first,
                      TDBGridEh* detailGrid) {
  if (dialog->ShowModal() != mrOk) return false;
  screen->SetCaption(EntryTitle(screen) + "     " + dialog->GetDescription());
  pages->SetActivePage(first);
  bool quantities = dialog->IsQuantityOrCurrency();
  // The grid must already have both columns, because the result of the lookup is used directly.
  for (const char* field : {"DBQuantity", "CRQuantity"}) detailGrid->FindFieldColumn(field)->SetVisible(quantities);
  return true;
}

AnsiString EntryTitle(TUserForm* screen) {
  TUserEntry* entry = screen->OnGetEntry(screen);
  return entry ? entry->Title : AnsiString();
}

}  // namespace books
