#pragma once
// Parts the screens over the monthly balances share: their tabs and grids, the voucher lines of
// an account read from the posted books, zero values drawn as blank cells, the voucher viewer of
// a line, and the title of the host's entry.
#include "ado/ADODB.h"
#include "dbctrls/DBGridEh.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/PageControl.h"

class TDetailDataOpen;
class TUserForm;
class TVoucherView;

namespace books {

// Flat-button tabs, 30 pixels high, filling the screen.
TPageControl* AddPageControl(TForm* screen, TNotifyEvent change);
TTabSheet* AddSheet(TForm* screen, TPageControl* pages, const char* name, const char* caption);
// A read-only grid with multi-line titles filling `parent`, its cells drawn by `draw`.
TDBGridEh* AddGrid(TForm* screen, TWinControl* parent, const char* name, TDataSource* source,
                   TDrawColumnEhCellEvent draw);
TDataSource* AddSource(TForm* screen, const char* name, TDataSet* dataSet);
// A footer summing its column, shown bold in "#0.00".
void AddSumFooter(TColumnEh* column);
void AddTextFooter(TColumnEh* column, const char* text);
// The voucher button the host puts into its toolbar.
TSpeedButton* AddVoucherButton(TForm* screen);

// The columns of a voucher line: date, voucher, text, quantity and amount on both sides.
void AddVoucherLineColumns(TDBGridEh* grid);
// The first lines of a query of an account's posted lines, each split into a debit and a credit side.
void AddVoucherLineSelect(TStrings* sql);

// Marks a money or quantity column whose cells DrawZeroBlank draws blank when they hold 0 or nothing.
void SetZeroBlank(TColumnEh* column);
// A cell of a column marked by SetZeroBlank whose value is 0 or empty, drawn in the background colour.
void DrawZeroBlank(TDBGridEh* grid, const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state);

// Opens the voucher of a posted line (IsYear, IsMonth, Vou_Id, Vou_No) in the screen's one viewer,
// made on first use; a new viewer's OnShow hook runs once, right after it is made.
void ShowVoucherOf(TForm* screen, TVoucherView*& view, TDataSet* line);

// The start of the detail queries' Open: the dialog asked and, once it is confirmed, the screen's
// caption naming the choice under the entry's title, the tab `first` shown, and the detail grid's
// quantity columns only for an account that keeps quantities or currencies. False when the dialog
// is cancelled.
bool OpenDetailChoice(TUserForm* screen, TDetailDataOpen* dialog, TPageControl* pages, TTabSheet* first,
                      TDBGridEh* detailGrid);

// The title of the host's entry for the screen; empty when the host has none.
AnsiString EntryTitle(TUserForm* screen);

}  // namespace books
