// TDBGridEh: layout, the data link, drawing and reading. The user's input is in DBGridEhInput.cpp.
#include "dbctrls/DBGridEh.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

// ---------------------------------------------------------------------------------------------
// The data link

void TGridDataLinkEh::ActiveChanged() { FGrid->LinkActiveChanged(); }
void TGridDataLinkEh::DataSetChanged() { FGrid->LinkDataChanged(); }
// The distance is ignored because LinkDataChanged works out the top row again from the data set's
// current position.
void TGridDataLinkEh::DataSetScrolled(int) { FGrid->LinkDataChanged(); }
void TGridDataLinkEh::RecordChanged(TField* field) { FGrid->LinkRecordChanged(field); }
void TGridDataLinkEh::EditingChanged() { FGrid->LinkEditingChanged(); }
// A layout change gets the full reset of an activation: default columns are rebuilt and both
// scroll positions return to the start.
void TGridDataLinkEh::LayoutChanged() { FGrid->LinkActiveChanged(); }
void TGridDataLinkEh::UpdateData() { FGrid->LinkUpdateData(); }

// ---------------------------------------------------------------------------------------------
// Construction and properties

TDBGridEh::TDBGridEh(TComponent* AOwner)
    : TCustomControl(AOwner),
      FDataLink(std::make_unique<TGridDataLinkEh>(this)),
      FColumns(std::make_unique<TDBGridColumnsEh>(this)),
      FSumList(std::make_unique<TDBGridEhSumList>(this)),
      FFooterFont(std::make_unique<TFont>()),
      FTitleFont(std::make_unique<TFont>()) {
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  SetTabStop(true);
  // A footer font change only repaints, since row heights come from the grid's own font. The title
  // font feeds TitleHeight, so its change goes through ColumnsChanged and its ItemsChanged notice.
  FFooterFont->OnChange = [this](TObject*) { ColumnChanged(); };
  FTitleFont->OnChange = [this](TObject*) { ColumnsChanged(); };
}

TDBGridEh::~TDBGridEh() {
  FDataLink->SetDataSource(nullptr);
  FFooterFont->OnChange = nullptr;
  FTitleFont->OnChange = nullptr;
  // Columns go first by hand. Members are destroyed in reverse order of declaration, which would
  // otherwise take the fonts and the sum list away before the columns. reset() also clears the
  // pointer before it deletes, so a ColumnsChanged call from a dying column stops at its null
  // test.
  FColumns.reset();
}

void TDBGridEh::SetDataSource(TDataSource* source) {
  if (source == DataSource()) return;
  CloseEditor();
  bool wasActive = Active();
  FDataLink->SetDataSource(source);
  // Swapping one active source for another leaves Active() as it was, so the reset is run here.
  // When the state does change, the reset is left to the link's ActiveChanged.
  if (wasActive == Active()) LinkActiveChanged();
}

void TDBGridEh::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  FDataLink->ReadOnly = readOnly;
  if (readOnly) CloseEditor();
  Notify(&TComponentAdapter::StateChanged);
}

void TDBGridEh::SetOptions(TDBGridOptions options) {
  if (FOptions == options) return;
  FOptions = options;
  // Titles and row lines take height from the data rows, so a changed option can push the current
  // record out of view. The top row is corrected before the notice goes out.
  ScrollToCurrent();
  Notify(&TComponentAdapter::ItemsChanged);
}

void TDBGridEh::SetOptionsEh(TDBGridEhOptions options) {
  if (FOptionsEh == options) return;
  FOptionsEh = options;
  Notify(&TComponentAdapter::ItemsChanged);
}

void TDBGridEh::SetUseMultiTitle(bool multiTitle) {
  if (FUseMultiTitle == multiTitle) return;
  FUseMultiTitle = multiTitle;
  ColumnsChanged();
}

void TDBGridEh::SetFrozenCols(int count) {
  count = std::max(count, 0);
  if (FFrozenCols == count) return;
  FFrozenCols = count;
  // Keeps the rule that FLeftCol is never below FFrozenCols, on which ColumnLeft and ColumnInView
  // rely: raising the count from 0 to 2 moves a left column of 0 to 2.
  FLeftCol = std::max(FLeftCol, FFrozenCols);
  ColumnsChanged();
}

void TDBGridEh::SetFooterRowCount(int count) {
  count = std::max(count, 0);
  if (FFooterRowCount == count) return;
  FFooterRowCount = count;
  ScrollToCurrent();
  ColumnsChanged();
}

void TDBGridEh::SetFooterColor(TColor color) {
  if (FFooterColor == color) return;
  FFooterColor = color;
  ColumnChanged();
}

void TDBGridEh::SetFixedColor(TColor color) {
  if (FFixedColor == color) return;
  FFixedColor = color;
  ColumnChanged();
}

int TDBGridEh::DefaultRowHeight() const {
  // The 4 extra pixels are the 2-pixel margins DrawText leaves above and below the text, so a text
  // height of 13 gives rows of 17.
  return FDefaultRowHeight > 0 ? FDefaultRowHeight : TextHeightOf(*Font()) + 4;
}

void TDBGridEh::SetDefaultRowHeight(int height) {
  if (FDefaultRowHeight == height) return;
  // A negative height is stored as 0, which means the height is taken from the font again.
  FDefaultRowHeight = std::max(height, 0);
  ScrollToCurrent();
  ColumnsChanged();
}

TColumnEh* TDBGridEh::FindFieldColumn(const AnsiString& fieldName) const {
  // With several columns on one field the first in column order wins.
  for (int i = 0; i < FColumns->Count(); ++i)
    if (SameText(FColumns->Items(i)->FieldName(), fieldName)) return FColumns->Items(i);
  return nullptr;
}

TColumnEh* TDBGridEh::FieldColumns(const AnsiString& fieldName) const {
  if (TColumnEh* column = FindFieldColumn(fieldName)) return column;
  throw EInvalidOperation("No column for field '" + fieldName + "'");
}

void TDBGridEh::SetSelectedIndex(int index) {
  // Without columns the upper bound below would be -1, and std::clamp must not be given bounds
  // that cross.
  if (FColumns->Count() == 0) return;
  MoveCol(std::clamp(index, 0, FColumns->Count() - 1));
}

TField* TDBGridEh::SelectedField() const {
  TColumnEh* column = CurrentColumn();
  return column ? column->Field() : nullptr;
}

void TDBGridEh::SetSelectedField(TField* field) {
  if (!field) return;
  // Fields are compared by pointer, not by name. A field that no column shows leaves the selection
  // where it is.
  for (int i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Items(i)->Field() == field) {
      SetSelectedIndex(i);
      return;
    }
}

TColumnEh* TDBGridEh::CurrentColumn() const {
  // The upper test also covers a grid without columns, where ColumnsChanged leaves FSelectedIndex
  // at 0.
  return FSelectedIndex >= 0 && FSelectedIndex < FColumns->Count() ? FColumns->Items(FSelectedIndex) : nullptr;
}

int TDBGridEh::Row() const {
  int current = CurrentRow();
  // With titles, top row 10 and current row 12 this is 1 + 2 = 3. Without a current record it
  // names the first data row.
  return TitleOffset() + (current < 0 ? 0 : current - FTopRow);
}

void TDBGridEh::SetTopRow(int row) {
  // The last page stays full: 100 records with 8 visible rows allow a top row of at most 92.
  // Counting at least one visible row keeps the limit on a real record when the grid is too low to
  // show any. The data set's cursor is not moved, so the next ScrollToCurrent may scroll back to
  // it.
  int last = std::max(DataRowCount() - std::max(VisibleRowCount(), 1), 0);
  row = std::clamp(row, 0, last);
  if (row == FTopRow) return;
  FTopRow = row;
  Invalidate();
}

void TDBGridEh::SetLeftCol(int dataCol) {
  // The upper bound is raised to FFrozenCols because more columns may be frozen than exist, and
  // the bounds of the clamp must not cross.
  dataCol = std::clamp(dataCol, FFrozenCols, std::max(FColumns->Count() - 1, FFrozenCols));
  if (dataCol == FLeftCol) return;
  FLeftCol = dataCol;
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The data link's news

void TDBGridEh::LinkActiveChanged() {
  if (Destroying()) return;
  // The editor closes before RebuildDefault, which may change the column it belongs to.
  // FSelectedIndex is not reset here; ColumnsChanged only brings it back into range.
  // ScrollToCurrent comes last because it starts from the new FTopRow.
  CloseEditor();
  FListDropped = false;
  FColumns->RebuildDefault();
  FTopRow = 0;
  FLeftCol = FFrozenCols;
  ColumnsChanged();
  ScrollToCurrent();
  Notify(&TComponentAdapter::StateChanged);
}

void TDBGridEh::LinkDataChanged() {
  if (Destroying()) return;
  // While FCommitting is set the editor is left alone, so a change notice that arrives during that
  // time does not close it.
  if (!FCommitting) CloseEditor();
  FListDropped = false;
  ScrollToCurrent();
  Notify(&TComponentAdapter::StateChanged);
  Invalidate();
}

void TDBGridEh::LinkRecordChanged(TField*) {
  if (Destroying()) return;
  // The editor takes over the new value only while the user has not changed its text; otherwise a
  // change to the record would overwrite what was typed. It is refreshed whichever field changed.
  if (FEditorMode && !FEditorModified)
    if (TColumnEh* column = CurrentColumn()) FEditorText = column->EditText();
  Invalidate();
}

void TDBGridEh::LinkEditingChanged() {
  if (Destroying()) return;
  // Once the record is no longer in edit the open editor has nothing to write to, so it closes,
  // unless FCommitting is set.
  if (!FDataLink->Editing() && !FCommitting) CloseEditor();
  Notify(&TComponentAdapter::StateChanged);
}

void TDBGridEh::LinkUpdateData() {
  // The data set wants pending input now, so the editor's text is written. The FCommitting test
  // keeps CommitEditor from being entered again while that flag is up.
  if (!Destroying() && !FCommitting) CommitEditor();
}

void TDBGridEh::ColumnsChanged() {
  if (Destroying() || !FColumns) return;
  int count = FColumns->Count();
  // Both indexes are brought back into range before anyone is notified. With column 4 selected and
  // the count down to 3, the selection becomes 2; with no columns it rests at 0.
  FSelectedIndex = count == 0 ? 0 : std::clamp(FSelectedIndex, 0, count - 1);
  FLeftCol = std::clamp(FLeftCol, FFrozenCols, std::max(count - 1, FFrozenCols));
  Notify(&TComponentAdapter::ItemsChanged);
}

void TDBGridEh::ColumnChanged() {
  // Meant for changes that move nothing, such as colours: a repaint is enough, without clamping
  // indexes or an ItemsChanged notice.
  if (!Destroying()) Invalidate();
}

void TDBGridEh::FontChanged() {
  TCustomControl::FontChanged();
  ColumnsChanged();
}

void TDBGridEh::ColorChanged() {
  TCustomControl::ColorChanged();
  ColumnChanged();
}

void TDBGridEh::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // A lower grid shows fewer rows, so the current record may have fallen below the last one.
  ScrollToCurrent();
}

// ---------------------------------------------------------------------------------------------
// Layout

int TDBGridEh::DataRowCount() const { return Active() ? DataSet()->ViewCount() : 0; }

int TDBGridEh::CurrentRow() const { return Active() ? DataSet()->ViewIndex() : -1; }

int TDBGridEh::TitleLevelCount() const {
  if (!FUseMultiTitle) return 1;
  int levels = 1;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* column = FColumns->Items(i);
    if (!column->Visible()) continue;
    AnsiString caption = column->Title()->Text();
    // Each bar adds a level, so "A|B|C" counts 3. The deepest visible caption sets the count for
    // the whole grid; hidden columns do not make the title row taller.
    levels = std::max(levels, static_cast<int>(std::count(caption.begin(), caption.end(), '|')) + 1);
  }
  return levels;
}

int TDBGridEh::TitleHeight() const {
  if (!FOptions.Contains(dgTitles)) return 0;
  // The levels are measured with the grid's title font, not with the font of a single column
  // title. Two levels at a text height of 13 with row lines give 2 * 17 + 1 = 35.
  return TitleLevelCount() * (TextHeightOf(*FTitleFont) + 4) + RowLineWidth();
}

int TDBGridEh::VisibleRowCount() const {
  // With 200 pixels of client height, an 18-pixel title, one footer row and a pitch of 18, 164
  // pixels remain, which is 9 whole rows. In a very low grid the rest turns negative and the
  // result is held at 0.
  int rows = ClientHeight() - TitleHeight() - FFooterRowCount * (DefaultRowHeight() + RowLineWidth());
  return std::max(rows / (DefaultRowHeight() + RowLineWidth()), 0);
}

int TDBGridEh::ColumnLeft(int dataCol, bool scrolled) const {
  int x = IndicatorWidth() + (FOptions.Contains(dgIndicator) ? LineWidth() : 0);
  for (int i = 0; i < dataCol; ++i) {
    // With scrolling, the columns between the frozen ones and FLeftCol take no space. For
    // 100-pixel columns with lines and the indicator, one frozen column and FLeftCol 3, column 3
    // starts at 12 + 101 = 113; unscrolled it starts at 12 + 303 = 315.
    if (scrolled && i >= FFrozenCols && i < FLeftCol) continue;
    TColumnEh* column = FColumns->Items(i);
    if (column->Visible()) x += column->Width() + LineWidth();
  }
  return x;
}

bool TDBGridEh::ColumnInView(int dataCol) const {
  if (dataCol < 0 || dataCol >= FColumns->Count() || !FColumns->Items(dataCol)->Visible()) return false;
  if (dataCol >= FFrozenCols && dataCol < FLeftCol) return false;
  // Only the left edge is tested, so a column cut off by the right border still counts as in view
  // and is drawn.
  return ColumnLeft(dataCol, true) < ClientWidth();
}

TRect TDBGridEh::DataCellRect(int dataCol, int row, bool scrolled) const {
  TColumnEh* column = FColumns->Items(dataCol);
  int x = ColumnLeft(dataCol, scrolled);
  int width = column->Visible() ? column->Width() : 0;
  int pitch = DefaultRowHeight() + RowLineWidth();
  // Unscrolled, the row is placed as if the grid showed everything from record 0. With a title
  // height and pitch of 18 and top row 10, row 12 lies at 54 scrolled and at 234 unscrolled. The
  // row is not checked against the visible range.
  int y = TitleHeight() + (scrolled ? row - FTopRow : row) * pitch;
  return Rect(x, y, x + width, y + DefaultRowHeight());
}

TRect TDBGridEh::FooterCellRect(int dataCol, int footerRow) const {
  TColumnEh* column = FColumns->Items(dataCol);
  int x = ColumnLeft(dataCol, true);
  int pitch = DefaultRowHeight() + RowLineWidth();
  // Footers are anchored to the bottom edge, not to the last record. Two rows with a pitch of 18
  // in 200 pixels start at 164 and 182.
  int y = ClientHeight() - (FFooterRowCount - footerRow) * pitch;
  return Rect(x, y, x + (column->Visible() ? column->Width() : 0), y + DefaultRowHeight());
}

TRect TDBGridEh::CellRect(int col, int row) const {
  int dataCol = col - IndicatorOffset();
  bool indicator = col == 0 && FOptions.Contains(dgIndicator);
  // The indicator is tested first because its data column is -1, which ColumnInView rejects.
  if (!indicator && !ColumnInView(dataCol)) return TRect{};
  int left = indicator ? 0 : ColumnLeft(dataCol, true);
  int right = indicator ? IndicatorWidth() : left + FColumns->Items(dataCol)->Width();
  if (row < TitleOffset()) {
    if (row < 0) return TRect{};
    return Rect(left, 0, right, TitleHeight() - RowLineWidth());
  }
  int dataRow = row - TitleOffset();
  // Only the number of visible rows limits the answer, not the number of records: an unused slot
  // below the last record still has a rectangle. Footer rows cannot be reached through grid
  // coordinates.
  if (dataRow >= VisibleRowCount()) return TRect{};
  int y = TitleHeight() + dataRow * (DefaultRowHeight() + RowLineWidth());
  return Rect(left, y, right, y + DefaultRowHeight());
}

TGridCoord TDBGridEh::MouseCoord(int x, int y) const {
  const TGridCoord outside{-1, -1};
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return outside;
  TGridCoord cell = outside;
  if (FOptions.Contains(dgIndicator) && x < IndicatorWidth() + LineWidth()) {
    cell.X = 0;
  } else {
    for (int i = 0; i < FColumns->Count(); ++i) {
      if (!ColumnInView(i)) continue;
      int left = ColumnLeft(i, true);
      // The line to the right of a column belongs to that column, so there are no dead pixels
      // between neighbours.
      if (x >= left && x < left + FColumns->Items(i)->Width() + LineWidth()) {
        cell.X = i + IndicatorOffset();
        break;
      }
    }
  }
  if (cell.X < 0) return outside;
  int titles = TitleHeight();
  if (y < titles) {
    cell.Y = 0;
  } else {
    int dataRow = (y - titles) / (DefaultRowHeight() + RowLineWidth());
    // Points in the footers or in the strip left by a partial row are outside. A returned row may
    // still lie below the last record, so a caller that needs a record must compare it with
    // DataRowCount.
    if (dataRow >= VisibleRowCount()) return outside;
    cell.Y = TitleOffset() + dataRow;
  }
  return cell;
}

void TDBGridEh::ScrollToCurrent() {
  int current = CurrentRow();
  int visible = std::max(VisibleRowCount(), 1);
  int top = FTopRow;
  if (current < 0) {
    top = 0;
  } else if (current < top) {
    top = current;
  } else if (current >= top + visible) {
    // The grid scrolls no further than needed, so the current record becomes the last visible row:
    // with 8 rows, top 0 and current 10 the top becomes 3.
    top = current - visible + 1;
  }
  // Fills the page again after records have gone: a top of 15 with 20 records and 10 visible rows
  // drops to 10. The current record stays in view, since it is at most the last record.
  top = std::clamp(top, 0, std::max(DataRowCount() - visible, 0));
  if (current >= 0 && current < top) top = current;
  if (top != FTopRow) {
    FTopRow = top;
    Invalidate();
  }
}

void TDBGridEh::ScrollColumnIntoView(int dataCol) {
  // Frozen columns never scroll, so there is nothing to do for them.
  if (dataCol < FFrozenCols || dataCol >= FColumns->Count()) return;
  if (dataCol < FLeftCol) {
    FLeftCol = dataCol;
    Invalidate();
    return;
  }
  TColumnEh* column = FColumns->Items(dataCol);
  // Columns are dropped from the left one at a time until the right edge fits. The loop ends at
  // dataCol itself, so a column wider than the grid is shown from its left edge.
  while (FLeftCol < dataCol && ColumnLeft(dataCol, true) + column->Width() > ClientWidth()) {
    ++FLeftCol;
    Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

AnsiString TDBGridEh::CellText(int dataCol, int row) const {
  if (!Active() || dataCol < 0 || dataCol >= FColumns->Count() || row < 0 || row >= DataRowCount()) return AnsiString();
  // Within this scope the data set reads from the given row, so DisplayText returns that record's
  // value without moving the grid. The text is built before the scope ends.
  TDataSet::TReadRowScope scope(DataSet(), row);
  return FColumns->Items(dataCol)->DisplayText();
}

TCheckBoxState TDBGridEh::CellCheckState(int dataCol, int row) const {
  // Grayed also stands for "no such cell", so a caller cannot tell the two apart by the result.
  if (!Active() || dataCol < 0 || dataCol >= FColumns->Count() || row < 0 || row >= DataRowCount()) return cbGrayed;
  TDataSet::TReadRowScope scope(DataSet(), row);
  return FColumns->Items(dataCol)->CheckState();
}

std::vector<AnsiString> TDBGridEh::TitleLevels(int dataCol) const {
  AnsiString caption = FColumns->Items(dataCol)->Title()->Text();
  if (!FUseMultiTitle) return {caption};
  std::vector<AnsiString> levels;
  size_t start = 0;
  for (;;) {
    // For "A|B" the bar is found at 1, "A" is stored and the search goes on from 2; no further bar
    // is found and "B" ends the loop. An empty part is kept as a level, and an empty caption gives
    // one empty level, so the result is never empty.
    size_t bar = caption.find('|', start);
    levels.push_back(caption.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
    if (bar == AnsiString::npos) break;
    start = bar + 1;
  }
  return levels;
}

AnsiString TDBGridEh::FooterText(int dataCol, int footerRow) const {
  if (dataCol < 0 || dataCol >= FColumns->Count()) return AnsiString();
  TColumnEh* column = FColumns->Items(dataCol);
  TColumnFooterEh* footer = column->FooterOf(footerRow);
  if (!footer) return AnsiString();
  // A footer without a field of its own works on the column's field.
  AnsiString fieldName = footer->FieldName().IsEmpty() ? column->FieldName() : footer->FieldName();
  switch (footer->ValueType()) {
    case fvtNon: return AnsiString();
    case fvtStaticText: return footer->Value();
    case fvtSum:
    case fvtAvg: {
      if (!FSumList->Active() || !Active()) return AnsiString();
      // Sum and average share this path because the sum item already holds the finished figure;
      // nothing is added up here. The display format is taken from the footer, then the column,
      // then the field, and the first non-empty one wins.
      Currency value = footer->SumItem()->SumValue();
      AnsiString format = footer->DisplayFormat();
      if (format.IsEmpty()) format = column->DisplayFormat();
      if (format.IsEmpty())
        if (TField* field = DataSet()->FindField(fieldName)) format = field->DisplayFormat;
      return format.IsEmpty() ? CurrToStr(value) : FormatCurr(format, value);
    }
    case fvtCount: {
      if (!FSumList->Active() || !Active()) return AnsiString();
      Currency count = footer->SumItem()->SumValue();
      // A count uses only the footer's own format. Borrowing a column format such as "0.00" would
      // show 5 records as "5.00".
      return footer->DisplayFormat().IsEmpty() ? CurrToStr(count) : FormatCurr(footer->DisplayFormat(), count);
    }
    case fvtFieldValue: {
      if (!Active() || DataSet()->IsEmpty()) return AnsiString();
      TField* field = DataSet()->FindField(fieldName);
      return field ? field->DisplayText() : AnsiString();
    }
    case fvtRecNo: return Active() && !DataSet()->IsEmpty() ? AnsiString(DataSet()->RecNo()) : AnsiString();
  }
  return AnsiString();
}

// ---------------------------------------------------------------------------------------------
// Drawing

TGridDrawState TDBGridEh::CellState(int dataCol, int row) const {
  TGridDrawState state;
  // Only cells of the current record carry any state.
  if (row != CurrentRow()) return state;
  bool focused = Focused();
  bool shown = focused || FOptions.Contains(dgAlwaysShowSelection);
  if (FOptions.Contains(dgRowSelect)) {
    // gdRowSelected marks the row even when the selection is not shown, while gdSelected, which
    // DrawDataCell turns into the highlight, needs focus or dgAlwaysShowSelection.
    state << gdRowSelected;
    if (shown) state << gdSelected;
  } else if (dataCol == FSelectedIndex && shown) {
    state << gdSelected;
  }
  if (dataCol == FSelectedIndex && focused) state << gdFocused;
  return state;
}

void TDBGridEh::DrawText(const TRect& rect, const AnsiString& text, TAlignment alignment, TTextLayout layout) {
  TCanvas* canvas = Canvas();
  int width = canvas->TextWidth(text);
  int height = canvas->TextHeight(text);
  // In a cell from 10 to 110 a text 40 pixels wide starts at 12 on the left, at 68 when
  // right-aligned and at 40 when centred. Text wider than a right-aligned or centred cell starts
  // left of it and relies on TextRect to clip.
  int x = rect.Left + 2;
  if (alignment == taRightJustify) x = rect.Right - width - 2;
  if (alignment == taCenter) x = (rect.Left + rect.Right - width) / 2;
  int y = rect.Top + 2;
  if (layout == tlCenter) y = (rect.Top + rect.Bottom - height) / 2;
  if (layout == tlBottom) y = rect.Bottom - height - 2;
  canvas->TextRect(rect, x, y, text);
}

void TDBGridEh::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State) {
  (void)DataCol;
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  if (!Column) return;
  if (Column->Checkboxes()) {
    // A 13-pixel box in the middle of the cell, with a cross when checked.
    // The cell shows no text; its empty text is drawn first, since drawing a text fills the cell.
    canvas->TextRect(Rect, Rect.Left, Rect.Top, AnsiString());
    int size = std::min({13, Rect.Width(), Rect.Height()});
    TRect box = Bounds((Rect.Left + Rect.Right - size) / 2, (Rect.Top + Rect.Bottom - size) / 2, size, size);
    // A frame is drawn in the brush colour: the cell's text colour keeps the box visible.
    TColor background = canvas->Brush()->Color();
    canvas->Brush()->SetColor(canvas->Font()->Color());
    canvas->FrameRect(box);
    // The brush goes back to the cell's background, since an OnDrawColumnCell handler runs next on
    // the same canvas.
    canvas->Brush()->SetColor(background);
    TCheckBoxState check = Column->CheckState();
    if (check == cbChecked) {
      canvas->Pen()->SetColor(canvas->Font()->Color());
      canvas->MoveTo(box.Left + 2, box.Top + 2);
      canvas->LineTo(box.Right - 2, box.Bottom - 2);
      canvas->MoveTo(box.Right - 2, box.Top + 2);
      canvas->LineTo(box.Left + 2, box.Bottom - 2);
    }
    return;
  }
  TRect text = Rect;
  // The whole cell has been filled already; only the text gives way to the button. A cell 100
  // pixels wide loses 18, one of 30 loses 15.
  if (State.Contains(gdFocused) && ShowsEditButton(Column->Index())) text.Right -= EditButtonWidth(Rect.Width());
  DrawText(text, Column->DisplayText(), Column->Alignment(), Column->Layout());
}

bool TDBGridEh::ShowsEditButton(int dataCol) const {
  if (dataCol < 0 || dataCol >= FColumns->Count()) return false;
  // A cell that cannot be edited now shows no button, whatever its column's style is.
  return FColumns->Items(dataCol)->EditButtonStyle() != cbsNone && CanEditCell(dataCol);
}

void TDBGridEh::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  for (int i = 0; i < FColumns->Count(); ++i)
    if (Field && FColumns->Items(i)->Field() == Field) {
      // A field with a column is drawn as that column says. One without is drawn below with its
      // own alignment, centred vertically. The null test on Field keeps columns without a field
      // from matching a null argument.
      DefaultDrawColumnCell(Rect, i, FColumns->Items(i), State);
      return;
    }
  Canvas()->FillRect(Rect);
  if (Field) DrawText(Rect, Field->DisplayText(), Field->Alignment, tlCenter);
}

void TDBGridEh::DefaultDrawFooterCell(const TRect& Rect, int DataCol, int Row, TColumnEh* Column,
                                      TGridDrawState State) {
  (void)State;
  Canvas()->FillRect(Rect);
  TColumnFooterEh* footer = Column ? Column->FooterOf(Row) : nullptr;
  DrawText(Rect, FooterText(DataCol, Row), footer ? footer->Alignment() : taLeftJustify, tlCenter);
}

TGridCellPaint TDBGridEh::EndCellRecord(size_t start) {
  const TCanvas& canvas = *Canvas();
  TGridCellPaint paint;
  paint.FontColor = canvas.Font()->Color();
  paint.FontStyle = canvas.Font()->Style();
  bool text = false;
  // The record is read back from the canvas's operation list, so it includes what event handlers
  // drew. Later operations overwrite earlier ones, which leaves the last fill and the last text.
  // `start` must be taken before the cell is drawn.
  for (size_t i = start; i < canvas.Operations.size(); ++i) {
    const TCanvasOperation& op = canvas.Operations[i];
    paint.Drawn = true;
    if (op.Kind == coFillRect) paint.BrushColor = op.BrushColor;
    if (op.Kind == coTextRect || op.Kind == coTextOut) {
      paint.Text = op.Text;
      paint.FontColor = op.FontColor;
      paint.FontStyle = op.FontStyle;
      text = true;
    }
  }
  if (!text) paint.Text = AnsiString();
  return paint;
}

void TDBGridEh::DrawDataCell(int dataCol, int row, const TRect& rect) {
  TColumnEh* column = FColumns->Items(dataCol);
  TDataSet::TReadRowScope scope(DataSet(), row);
  int savedRow = FPaintRow;
  // FPaintRow names the record being drawn while defaults and handlers run. The old value is put
  // back afterwards, also when a handler throws.
  FPaintRow = row;
  TCanvas* canvas = Canvas();
  TGridDrawState state = CellState(dataCol, row);
  canvas->Font()->Assign(column->EffectiveFont());
  canvas->Brush()->SetColor(column->Color());
  canvas->Brush()->SetStyle(bsSolid);
  if (state.Contains(gdSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  // A handler may destroy the grid. The watch is set up before the first one runs, and members are
  // touched afterwards only if it still reports the grid alive.
  TComponentWatch watch(this);
  try {
    if (OnGetCellParams) {
      TColor background = canvas->Brush()->Color();
      // The handler is called through a copy, because it may assign a new OnGetCellParams and so
      // destroy the function object that is running. It changes the font directly, but the
      // background through a local that must be written back to the brush.
      TGetCellEhParamsEvent handler = OnGetCellParams;
      handler(this, column, canvas->Font(), background, state);
      canvas->Brush()->SetColor(background);
    }
    // Taken after OnGetCellParams, so only the drawing of the cell itself is recorded.
    size_t start = canvas->Operations.size();
    if (DefaultDrawing) DefaultDrawColumnCell(rect, dataCol, column, state);
    bool handlerRan = false;
    if (OnDrawColumnCell) {
      TDrawColumnEhCellEvent handler = OnDrawColumnCell;
      handler(this, rect, dataCol, column, state);
      handlerRan = true;
    }
    if (!watch.Alive()) return;
    TGridCellPaint paint = EndCellRecord(start);
    paint.State = state;
    paint.HandlerRan = handlerRan;
    if (column->Checkboxes()) paint.Check = column->CheckState();
    FCellPaints[{dataCol, row}] = paint;
  } catch (...) {
    if (watch.Alive()) FPaintRow = savedRow;
    throw;
  }
  FPaintRow = savedRow;
}

void TDBGridEh::DrawFooterCell(int dataCol, int footerRow, const TRect& rect) {
  TColumnEh* column = FColumns->Items(dataCol);
  TColumnFooterEh* footer = column->FooterOf(footerRow);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(footer ? footer->EffectiveFont() : *FFooterFont);
  // clNone on the footer means it has no colour of its own, and the grid's footer colour is used.
  canvas->Brush()->SetColor(footer && footer->Color() != clNone ? footer->Color() : FFooterColor);
  canvas->Brush()->SetStyle(bsSolid);
  TGridDrawState state;
  size_t start = canvas->Operations.size();
  if (DefaultDrawing) DefaultDrawFooterCell(rect, dataCol, footerRow, column, state);
  bool handlerRan = false;
  TComponentWatch watch(this);
  if (OnDrawFooterCell) {
    TDrawFooterCellEvent handler = OnDrawFooterCell;
    handler(this, dataCol, footerRow, column, rect, state);
    handlerRan = true;
  }
  if (!watch.Alive()) return;
  TGridCellPaint paint = EndCellRecord(start);
  paint.State = state;
  paint.HandlerRan = handlerRan;
  FFooterPaints[{dataCol, footerRow}] = paint;
}

// How many upper title levels two columns share ("科目|编码" and "科目|名称" share one); a
// column's last level is its own.
size_t TDBGridEh::SharedTitleLevels(int dataCol, int otherCol) const {
  std::vector<AnsiString> a = TitleLevels(dataCol), b = TitleLevels(otherCol);
  // Stopping one short of either end keeps the last levels apart: "A|B|C" and "A|B|D" share 2,
  // "A|B" and "A|B" share 1, "A" and "A|B" share none.
  size_t shared = 0;
  while (shared + 1 < a.size() && shared + 1 < b.size() && a[shared] == b[shared]) ++shared;
  return shared;
}

// The column in view next to `dataCol` on that side, or -1.
int TDBGridEh::NeighbourInView(int dataCol, int step) const {
  for (int c = dataCol + step; c >= 0 && c < FColumns->Count(); c += step) {
    if (!FColumns->Items(c)->Visible()) continue;
    // Hidden columns are skipped, but a visible one that is scrolled out ends the search. With
    // FLeftCol 3, the column before 3 is 2, which is out of view, so column 3 draws its upper
    // levels itself, even with column 0 frozen further left.
    return ColumnInView(c) ? c : -1;
  }
  return -1;
}

void TDBGridEh::DrawTitleCell(int dataCol, const TRect& rect) {
  TColumnEh* column = FColumns->Items(dataCol);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(column->Title()->EffectiveFont());
  canvas->Brush()->SetColor(column->Title()->Color());
  std::vector<AnsiString> levels = TitleLevels(dataCol);
  int bands = TitleLevelCount();
  // The height is shared by the deepest title of the grid, not by this column's own levels: 34
  // pixels with two levels give bands of 17.
  int band = rect.Height() / std::max(bands, 1);
  // Upper levels shared with the column before were drawn by it, across both.
  int before = NeighbourInView(dataCol, -1);
  size_t drawnBefore = before >= 0 ? SharedTitleLevels(before, dataCol) : 0;
  // The fill starts below the shared bands; filling the whole cell would wipe out the right part
  // of the caption drawn by the column before. This needs titles to be drawn from left to right,
  // as Paint does.
  canvas->FillRect(Rect(rect.Left, rect.Top + static_cast<int>(drawnBefore) * band, rect.Right, rect.Bottom));
  for (size_t i = drawnBefore; i < levels.size(); ++i) {
    // The last level takes the bands the column's caption leaves over.
    bool last = i + 1 == levels.size();
    int top = rect.Top + static_cast<int>(i) * band;
    // A one-level caption in a two-level title row therefore covers the full height.
    TRect part = Rect(rect.Left, top, rect.Right, last ? rect.Bottom : top + band);
    if (!last) {
      // An upper level spans the following columns that share it.
      for (int next = NeighbourInView(dataCol, 1); next >= 0 && SharedTitleLevels(dataCol, next) > i;
           next = NeighbourInView(next, 1))
        part.Right = CellRect(next + IndicatorOffset(), 0).Right;
      canvas->FillRect(part);
    }
    bool spanned = part.Right != rect.Right;
    DrawText(part, levels[i], spanned ? taCenter : column->Title()->Alignment(), tlCenter);
  }
}

void TDBGridEh::Paint() {
  // Old records are dropped first, so cells that have scrolled out of view do not keep an entry.
  FCellPaints.clear();
  FFooterPaints.clear();
  TCanvas* canvas = Canvas();
  int count = FColumns->Count();
  if (FOptions.Contains(dgTitles)) {
    for (int i = 0; i < count; ++i)
      if (ColumnInView(i)) DrawTitleCell(i, CellRect(i + IndicatorOffset(), 0));
  }
  if (FOptions.Contains(dgIndicator)) {
    canvas->Brush()->SetColor(FFixedColor);
    // Drawn after the titles and over the full client height, so the strip also runs beside the
    // title and the footers.
    canvas->FillRect(Rect(0, 0, IndicatorWidth(), ClientHeight()));
  }
  if (Active()) {
    // Only whole rows are drawn, and none beyond the last record: top 10 with 8 visible rows and
    // 15 records stops before row 15.
    int last = std::min(FTopRow + VisibleRowCount(), DataRowCount());
    for (int row = FTopRow; row < last; ++row)
      for (int i = 0; i < count; ++i)
        if (ColumnInView(i)) DrawDataCell(i, row, DataCellRect(i, row, true));
  }
  // Footers are drawn without an active data set too, since static texts do not need one.
  for (int footerRow = 0; footerRow < FFooterRowCount; ++footerRow)
    for (int i = 0; i < count; ++i)
      if (ColumnInView(i)) DrawFooterCell(i, footerRow, FooterCellRect(i, footerRow));
}

TGridCellPaint TDBGridEh::PaintCell(int dataCol, int row) {
  if (!Active() || dataCol < 0 || dataCol >= FColumns->Count() || row < 0 || row >= DataRowCount())
    return TGridCellPaint{};
  Canvas()->ClearOperations();
  // A column out of view has no place on screen, so its cell is laid out unscrolled and can still
  // be drawn. Records of other cells are kept; only this cell's entry is replaced.
  DrawDataCell(dataCol, row, DataCellRect(dataCol, row, ColumnInView(dataCol)));
  auto it = FCellPaints.find({dataCol, row});
  return it == FCellPaints.end() ? TGridCellPaint{} : it->second;
}

TGridCellPaint TDBGridEh::PaintFooterCell(int dataCol, int footerRow) {
  if (dataCol < 0 || dataCol >= FColumns->Count() || footerRow < 0) return TGridCellPaint{};
  Canvas()->ClearOperations();
  DrawFooterCell(dataCol, footerRow, FooterCellRect(dataCol, footerRow));
  auto it = FFooterPaints.find({dataCol, footerRow});
  return it == FFooterPaints.end() ? TGridCellPaint{} : it->second;
}
