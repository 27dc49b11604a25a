#pragma once
// TDBGridEh: the data-aware grid with columns, multi-line titles, footers with sums, pick and key
// lists, edit buttons, check-box columns and custom cell drawing.
//
// Coordinates. Col and Row, CellRect and MouseCoord count the grid's cells: the indicator column
// (with dgIndicator) and the title row (with dgTitles) come first, then one column per entry of
// Columns (a hidden one is zero wide) and one row per visible record from TopRow. The driver
// methods below take a data column (the index in Columns) and a record row (0-based position in
// the data set's view, as TDataSet::ViewCount counts it).
//
// Editing follows the data set: typing into a cell puts the record into edit (or appends into an
// empty set), OnUpdateData runs, then the field is written; the record stays in edit until the
// grid moves off it (the data set then posts it), Esc cancels it. Every write honours ReadOnly
// (grid, column, field), dgEditing and AllowedOperations. Down on the last row appends, Insert
// inserts, Ctrl+Delete deletes, each when allowed.
//
// Drawing: each cell is drawn on the canvas with the column's colour and font (the highlight on
// the selected cell), then OnGetCellParams, DefaultDrawColumnCell (when DefaultDrawing) and
// OnDrawColumnCell run; what the cell ended up with (text, brush and font colour) is recorded per
// cell, and so for footer cells.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "db/DataSource.h"
#include "dbctrls/GridColumnsEh.h"
#include "dbctrls/SumListEh.h"
#include "vcl/Controls.h"
#include "vcl/Grids.h"

enum TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

enum TDBGridEhOption {
  dghFixed3D,
  dghFrozen3D,
  dghFooter3D,
  dghData3D,
  dghResizeWholeRightPart,
  dghHighlightFocus,
  dghClearSelection,
  dghFitRowHeightToText,
  dghAutoSortMarking,
  dghMultiSortMarking,
  dghEnterAsTab,
  dghTraceColSizing,
  dghIncSearch,
  dghPreferIncSearch,
  dghRowHighlight,
  dghDblClickOptimizeColWidth,
  dghDialogFind,
  dghColumnResize,
  dghColumnMove,
  dghAutoFitRowHeight,
  dghHotTrack,
  dghExtendVertLines,
  dghShowRecNo
};
using TDBGridEhOptions = TSet<TDBGridEhOption>;

enum TDBGridEhAllowedOperation { alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh };
using TDBGridEhAllowedOperations = TSet<TDBGridEhAllowedOperation>;

enum TDBGridEhSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll };
using TDBGridEhAllowedSelections = TSet<TDBGridEhSelectionType>;

using TDrawColumnEhCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State)>;
using TDrawFooterCellEvent = std::function<void(TObject* Sender, int DataCol, int Row, TColumnEh* Column,
                                                const TRect& Rect, TGridDrawState State)>;
using TGetCellEhParamsEvent =
    std::function<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TDBGridEhClickEvent = std::function<void(TColumnEh* Column)>;

// What one cell looked like when it was last drawn.
struct TGridCellPaint {
  bool Drawn = false;
  AnsiString Text;             // the text drawn last in the cell ('' when none)
  TColor BrushColor = clNone;  // the background filled last
  TColor FontColor = clNone;   // the colour of that text (the canvas font when no text)
  TFontStyles FontStyle;
  TCheckBoxState Check = cbUnchecked;  // check-box cells
  TGridDrawState State;
  bool HandlerRan = false;  // OnDrawColumnCell / OnDrawFooterCell ran for it
};

class TDBGridEh;

class TGridDataLinkEh : public TDataLink {
 public:
  explicit TGridDataLinkEh(TDBGridEh* grid) : FGrid(grid) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void UpdateData() override;

 private:
  TDBGridEh* FGrid;
};

class TDBGridEh : public TCustomControl {
 public:
  explicit TDBGridEh(TComponent* AOwner);
  ~TDBGridEh() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* source);
  // The data set of the data source; null without one.
  TDataSet* DataSet() const { return FDataLink->DataSet(); }
  TGridDataLinkEh* DataLink() const { return FDataLink.get(); }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  TDBGridOptions Options() const { return FOptions; }
  void SetOptions(TDBGridOptions options);
  TDBGridEhOptions OptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(TDBGridEhOptions options);
  TDBGridEhAllowedOperations AllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  TDBGridEhAllowedSelections AllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  // Titles "A|B" show as two levels.
  bool UseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool multiTitle);
  // The leftmost columns that stay in place when the grid scrolls sideways.
  int FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int count);
  int FooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(int count);
  TColor FooterColor() const { return FFooterColor; }
  void SetFooterColor(TColor color);
  TFont* FooterFont() { return FFooterFont.get(); }
  TFont* TitleFont() { return FTitleFont.get(); }
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor color);
  // Pixels per data row; 0: from the font.
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);
  // Memo fields show their text (else "(MEMO)").
  bool DrawMemoText = false;
  // DefaultDrawColumnCell runs before OnDrawColumnCell for every cell.
  bool DefaultDrawing = true;

  TDBGridColumnsEh* Columns() const { return FColumns.get(); }
  TDBGridEhSumList* SumList() const { return FSumList.get(); }
  // The column of that field (letters compared without regard to case); null when none.
  TColumnEh* FindFieldColumn(const AnsiString& fieldName) const;
  // As FindFieldColumn, but EInvalidOperation when there is none.
  TColumnEh* FieldColumns(const AnsiString& fieldName) const;

  // The selected column: setting it runs OnColExit and OnColEnter (also by code).
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int index);
  TField* SelectedField() const;
  void SetSelectedField(TField* field);
  // Grid coordinates of the selected cell (see above); setting Col selects that column.
  int Col() const { return FSelectedIndex + IndicatorOffset(); }
  void SetCol(int col) { SetSelectedIndex(col - IndicatorOffset()); }
  int Row() const;
  int IndicatorOffset() const { return FOptions.Contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return FOptions.Contains(dgTitles) ? 1 : 0; }
  // The record row shown at the top, and the first column shown right of the frozen ones.
  int TopRow() const { return FTopRow; }
  void SetTopRow(int row);
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int dataCol);
  // Whole data rows that fit between the titles and the footers.
  int VisibleRowCount() const;
  // Height of the title row (all its levels) and of one footer row.
  int TitleHeight() const;
  int FooterRowHeight() const { return DefaultRowHeight(); }
  // The rectangle of a cell in grid coordinates, client pixels; empty when it is not in view.
  TRect CellRect(int col, int row) const;
  // The cell under a client point; {-1, -1} outside the cells.
  TGridCoord MouseCoord(int x, int y) const;

  // Draws a data cell with the canvas's brush and font: its text (or check box) aligned and laid
  // out as the column says.
  void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  void DefaultDrawFooterCell(const TRect& Rect, int DataCol, int Row, TColumnEh* Column, TGridDrawState State);

  // The in-place editor: open while the user types into a cell.
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool editing);
  const AnsiString& EditorText() const { return FEditorText; }
  // The pick list of the selected cell is dropped down.
  bool ListDroppedDown() const { return FListDropped; }

  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TDBGridEhClickEvent OnCellClick;
  TDBGridEhClickEvent OnTitleClick;
  TDrawColumnEhCellEvent OnDrawColumnCell;
  TDrawFooterCellEvent OnDrawFooterCell;
  TGetCellEhParamsEvent OnGetCellParams;
  // Runs when a column's edit button is pressed and the column's own handler did not handle it.
  TNotifyEvent OnEditButtonClick;

  // ---- reading, for tests and the front end ----
  int DataRowCount() const;
  // The record row of the current record; -1 without one.
  int CurrentRow() const;
  AnsiString CellText(int dataCol, int row) const;
  TCheckBoxState CellCheckState(int dataCol, int row) const;
  // The title of a column split into its levels ("A|B": {"A", "B"}; one level without
  // UseMultiTitle).
  std::vector<AnsiString> TitleLevels(int dataCol) const;
  // The text of a footer cell (footer row from 0): a sum or count through the footer's display
  // format, a static text, the current record's value or number.
  AnsiString FooterText(int dataCol, int footerRow = 0) const;
  // Whether the user could type into that cell of the current record now.
  bool CanEditCell(int dataCol) const;
  // The focused cell of a column with an edit button shows the button at its right end, as wide
  // as EditButtonWidth says; the cell's text keeps clear of it.
  bool ShowsEditButton(int dataCol) const;
  static int EditButtonWidth(int cellWidth) { return std::min(18, cellWidth / 2); }
  // Draws one data (footer) cell now and returns what it looked like.
  TGridCellPaint PaintCell(int dataCol, int row);
  TGridCellPaint PaintFooterCell(int dataCol, int footerRow = 0);
  // What each cell looked like at the last painting (PaintControl, PaintCell); keys are (data
  // column, record row) and (data column, footer row).
  const std::map<std::pair<int, int>, TGridCellPaint>& CellPaints() const { return FCellPaints; }
  const std::map<std::pair<int, int>, TGridCellPaint>& FooterPaints() const { return FFooterPaints; }

  // ---- user actions ----
  // A left click into a cell: OnMouseDown, the grid moves there (posting the record it leaves),
  // OnColExit / OnColEnter, then OnCellClick and OnMouseUp. A click on a check box toggles it.
  void UserClickCell(int dataCol, int row, TShiftState shift = {});
  void UserDblClickCell(int dataCol, int row);
  // The user types `text` into the selected cell and presses Enter: OnUpdateData, then the field
  // write. False when the cell does not take input (nothing changes then).
  bool UserEnterText(const AnsiString& text);
  // UserClickCell, then UserEnterText.
  bool UserEnterCell(int dataCol, int row, const AnsiString& text);
  // The edit button of the selected cell: OnEditButtonClick of the column (then of the grid);
  // unhandled, a drop-down column with a pick list drops it down.
  void UserPressEditButton();
  // The user chooses entry `index` of the dropped-down (or any) pick list of the selected cell:
  // written as UserEnterText of that text.
  bool UserChooseFromList(int index);
  // Space on a check-box cell, or a click on its box.
  bool UserToggleCheck();

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool FocusOnClick() const override { return true; }
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DefaultKeyPress(char& key) override;
  void TextInput(const AnsiString& text) override;
  void DoExit() override;
  void FontChanged() override;
  void ColorChanged() override;
  void BoundsChanged() override;

 private:
  friend class TGridDataLinkEh;
  friend class TColumnEh;
  friend class TDBGridColumnsEh;
  friend class TColumnTitleEh;
  friend class TColumnFooterEh;
  friend class TDBSum;
  friend class TDBSumCollection;
  friend class TDBGridEhSumList;

  // From the data link.
  void LinkActiveChanged();
  void LinkDataChanged();
  void LinkRecordChanged(TField* field);
  void LinkEditingChanged();
  void LinkUpdateData();
  // From the columns.
  void ColumnsChanged();
  void ColumnChanged();

  bool Active() const { return FDataLink && FDataLink->Active(); }
  TColumnEh* CurrentColumn() const;
  void MoveCol(int index);
  // Moves the cursor by rows as the user would (posting the record left), appending at the end
  // when `append` is set and allowed.
  void MoveRow(int distance, bool append);
  void NextRow(bool append);
  void PriorRow();
  void Tab(bool goForward);
  void ScrollToCurrent();
  void ScrollColumnIntoView(int dataCol);
  // Input permissions.
  bool CanModifyData() const;
  bool CanAppendByUser() const;
  bool CanInsertByUser() const;
  bool CanDeleteByUser() const;
  // Puts the current record into edit (or appends into an empty set) as typing does; false when
  // that is not allowed.
  bool BeginEdit();
  // OnUpdateData and the field write of the selected column.
  bool WriteCell(TColumnEh* column, const AnsiString& text);
  bool EnterText(const AnsiString& text);
  bool ToggleCheck();
  // OnUpdateData, then the write of Value (or Text through the field's text).
  bool WriteValue(TColumnEh* column, AnsiString text, Variant value, bool useText);
  void PressEditButton();
  bool CanEditColumn(const TColumnEh* column) const;
  void OpenEditor(const AnsiString& text, bool replace);
  // Writes the editor's text when it was changed; the editor closes.
  void CommitEditor();
  void CloseEditor();
  void TypeIntoEditor(const AnsiString& text);
  void DeleteCurrent();

  // Layout.
  int ColumnLeft(int dataCol, bool scrolled) const;
  int IndicatorWidth() const { return FOptions.Contains(dgIndicator) ? 11 : 0; }
  int LineWidth() const { return FOptions.Contains(dgColLines) ? 1 : 0; }
  int RowLineWidth() const { return FOptions.Contains(dgRowLines) ? 1 : 0; }
  int TitleLevelCount() const;
  size_t SharedTitleLevels(int dataCol, int otherCol) const;
  int NeighbourInView(int dataCol, int step) const;
  TRect DataCellRect(int dataCol, int row, bool scrolled) const;
  TRect FooterCellRect(int dataCol, int footerRow) const;
  bool ColumnInView(int dataCol) const;
  TGridDrawState CellState(int dataCol, int row) const;

  // Drawing.
  void DrawDataCell(int dataCol, int row, const TRect& rect);
  void DrawFooterCell(int dataCol, int footerRow, const TRect& rect);
  void DrawTitleCell(int dataCol, const TRect& rect);
  void DrawText(const TRect& rect, const AnsiString& text, TAlignment alignment, TTextLayout layout);
  // What the canvas operations from `start` on drew.
  TGridCellPaint EndCellRecord(size_t start);

  std::unique_ptr<TGridDataLinkEh> FDataLink;
  std::unique_ptr<TDBGridColumnsEh> FColumns;
  std::unique_ptr<TDBGridEhSumList> FSumList;
  std::unique_ptr<TFont> FFooterFont;
  std::unique_ptr<TFont> FTitleFont;
  bool FReadOnly = false;
  TDBGridOptions FOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                          dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
  TDBGridEhOptions FOptionsEh{dghFixed3D, dghHighlightFocus, dghClearSelection};
  bool FUseMultiTitle = false;
  int FFrozenCols = 0;
  int FFooterRowCount = 0;
  TColor FFooterColor = clWindow;
  TColor FFixedColor = clBtnFace;
  int FDefaultRowHeight = 0;
  int FSelectedIndex = 0;
  int FTopRow = 0;
  int FLeftCol = 0;
  bool FEditorMode = false;
  bool FEditorModified = false;
  AnsiString FEditorText;
  bool FListDropped = false;
  bool FCommitting = false;
  bool FInColExit = false;
  // The first character typed replaces the editor's text (it was opened with all of it selected).
  bool FEditorReplace = false;
  TGridCoord FMouseDownCell{-1, -1};
  // The cell being drawn: the record row, and what the drawing of its handlers recorded.
  int FPaintRow = -1;
  std::map<std::pair<int, int>, TGridCellPaint> FCellPaints;
  std::map<std::pair<int, int>, TGridCellPaint> FFooterPaints;
};
