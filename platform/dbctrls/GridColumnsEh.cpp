/*
 * Holds the grid's columns, works out what each one shows and reports changes to the grid by two
 * routes. Changes of look go straight to ColumnChanged; changes of order, field, width, caption or
 * visibility go through the collection, where BeginUpdate and EndUpdate gather them into one
 * ColumnsChanged. The collection keeps raw pointers and a column's destructor takes it out of the
 * list, so a plain delete is enough to remove one. In csDefault the columns are rebuilt from the
 * data set's visible fields; the first explicit insertion ends that state.
 */
#include "dbctrls/GridColumnsEh.h"

#include <algorithm>

#include "db/DataSet.h"
#include "dbctrls/DBGridEh.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace {

bool IsDateField(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// The last level of a title "A|B".
AnsiString LastLevel(const AnsiString& caption) {
  // Cuts at the last bar, not the first: "A|B|C" gives "C", and a caption without a bar comes back
  // whole.
  size_t bar = caption.rfind('|');
  return bar == AnsiString::npos ? caption : AnsiString(caption.substr(bar + 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDefaultedFont

TDefaultedFont::TDefaultedFont(std::function<const TFont*()> source, std::function<void()> changed)
    : FSource(std::move(source)), FChanged(std::move(changed)), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this](TObject*) {
    // The copy made in Get is no setting by the caller; without this check an OnChange it fires
    // would mark the font as assigned and end the following.
    if (FRefreshing) return;
    FAssigned = true;
    if (FChanged) FChanged();
  };
}

// Until a font is set, each call copies the source afresh, so the caller reads current values and
// a change to one property starts from them.
TFont* TDefaultedFont::Get() {
  if (!FAssigned) {
    if (const TFont* source = FSource()) {
      FRefreshing = true;
      FFont->Assign(*source);
      FRefreshing = false;
    }
  }
  return FFont.get();
}

// Returns the source itself, not a copy, so drawing sees its changes at once and FFont need not be
// refreshed first.
const TFont& TDefaultedFont::Effective() const {
  if (!FAssigned)
    if (const TFont* source = FSource()) return *source;
  return *FFont;
}

// ---------------------------------------------------------------------------------------------
// TColumnTitleEh

TColumnTitleEh::TColumnTitleEh(TColumnEh* column)
    : FColumn(column), FFont([column] { return column->FGrid->TitleFont(); }, [column] { column->Changed(); }) {}

void TColumnTitleEh::SetCaption(const AnsiString& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  // The caption can decide the width of a column whose width is not set, so this is a layout
  // change.
  FColumn->LayoutChanged();
}

AnsiString TColumnTitleEh::Text() const {
  if (!FCaption.IsEmpty()) return FCaption;
  if (TField* field = FColumn->Field()) return field->DisplayLabel();
  return FColumn->FieldName();
}

void TColumnTitleEh::SetAlignment(TAlignment alignment) {
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  FColumn->Changed();
}

void TColumnTitleEh::SetColor(TColor color) {
  if (FColor == color) return;
  FColor = color;
  FColumn->Changed();
}

// ---------------------------------------------------------------------------------------------
// TColumnFooterEh

TColumnFooterEh::TColumnFooterEh(TColumnEh* column)
    : FColumn(column),
      FFont([column] { return column->FGrid->FooterFont(); }, [this] { Changed(); }),
      FSum(new TDBSum(this)) {}

TColumnFooterEh::~TColumnFooterEh() = default;

void TColumnFooterEh::Changed() const { FColumn->Changed(); }

void TColumnFooterEh::SetValueType(TFooterValueType type) {
  if (FValueType == type) return;
  FValueType = type;
  Changed();
}

void TColumnFooterEh::SetValue(const AnsiString& value) {
  if (FValue == value) return;
  FValue = value;
  Changed();
}

TAlignment TColumnFooterEh::Alignment() const { return FAlignmentSet ? FAlignment : FColumn->Alignment(); }

void TColumnFooterEh::SetAlignment(TAlignment alignment) {
  FAlignmentSet = true;
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  Changed();
}

void TColumnFooterEh::SetDisplayFormat(const AnsiString& format) {
  if (FDisplayFormat == format) return;
  FDisplayFormat = format;
  Changed();
}

void TColumnFooterEh::SetFieldName(const AnsiString& name) {
  if (FFieldName == name) return;
  FFieldName = name;
  Changed();
}

void TColumnFooterEh::SetColor(TColor color) {
  if (FColor == color) return;
  FColor = color;
  Changed();
}

// FSum lives as long as the footer and is only hidden for other kinds, so switching from a sum to
// static text and back gives the same item.
TDBSum* TColumnFooterEh::SumItem() const {
  bool summed = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  return summed ? FSum.get() : nullptr;
}

TColumnFooterEh* TColumnFootersEh::Add() {
  // Uses new because the footer's constructor is private and open to this class as a friend, which
  // make_unique is not.
  FItems.push_back(std::unique_ptr<TColumnFooterEh>(new TColumnFooterEh(FColumn)));
  FColumn->Changed();
  return FItems.back().get();
}

TColumnFooterEh* TColumnFootersEh::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Footer index out of range");
  return FItems[static_cast<size_t>(index)].get();
}

void TColumnFootersEh::Delete(int index) {
  Items(index);
  FItems.erase(FItems.begin() + index);
  FColumn->Changed();
}

void TColumnFootersEh::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  FColumn->Changed();
}

// ---------------------------------------------------------------------------------------------
// TColumnEh

TColumnEh::TColumnEh(TDBGridEh* grid)
    : FGrid(grid),
      FTitle(this),
      FPickList(std::make_unique<TControlStrings>([this] { Changed(); })),
      FKeyList(std::make_unique<TControlStrings>([this] { Changed(); })),
      FFont([grid] { return grid->Font(); }, [this] { Changed(); }),
      FFooter(new TColumnFooterEh(this)),
      FFooters(this) {}

TColumnEh::~TColumnEh() {
  TDBGridColumnsEh* columns = FCollection;
  if (!columns) return;
  auto& list = columns->FItems;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    list.erase(it);
    // FClearing holds back a report for each column of a bulk delete; Clear, SetState and
    // RebuildDefault send one themselves afterwards.
    if (!columns->FClearing) columns->Changed();
  }
}

int TColumnEh::Index() const {
  const auto& list = Collection()->FItems;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TColumnEh::SetIndex(int index) {
  auto& list = Collection()->FItems;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so index is the final position: in A, B, C, moving A to 1 gives B,
  // A, C, and moving it to 5 makes it last.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  LayoutChanged();
}

void TColumnEh::Changed() const { FGrid->ColumnChanged(); }

void TColumnEh::LayoutChanged() const { Collection()->Changed(); }

void TColumnEh::SetFieldName(const AnsiString& name) {
  if (FFieldName == name) return;
  FFieldName = name;
  LayoutChanged();
}

TField* TColumnEh::Field() const {
  // Looked up at each call and not kept, so a data set that comes back with other field objects
  // needs no update here.
  if (FFieldName.IsEmpty() || !FGrid->Active()) return nullptr;
  return FGrid->DataSet()->FindField(FFieldName);
}

int TColumnEh::Width() const {
  // -1 marks a width not set; 0 counts as set.
  if (FWidth >= 0) return FWidth;
  TField* field = Field();
  if (!field) return 64;
  // Room for DisplayWidth zeros in the cell font, or for the last title level if that is wider,
  // plus 4 pixels: 70 and 52 give 74.
  int data = TextWidthOf(EffectiveFont(), AnsiString(static_cast<size_t>(field->DisplayWidth()), '0'));
  int title = TextWidthOf(FTitle.EffectiveFont(), LastLevel(FTitle.Text()));
  return std::max(data, title) + 4;
}

void TColumnEh::SetWidth(int width) {
  if (FWidth == width) return;
  // A negative width is stored as 0, so a column with a set width does not return to the computed
  // one this way.
  FWidth = std::max(width, 0);
  LayoutChanged();
}

TAlignment TColumnEh::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  TField* field = Field();
  return field ? field->Alignment : taLeftJustify;
}

void TColumnEh::SetAlignment(TAlignment alignment) {
  FAlignmentSet = true;
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  Changed();
}

void TColumnEh::SetLayout(TTextLayout layout) {
  if (FLayout == layout) return;
  FLayout = layout;
  Changed();
}

void TColumnEh::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  Changed();
}

void TColumnEh::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  LayoutChanged();
}

void TColumnEh::SetButtonStyle(TColumnButtonStyleEh style) {
  if (FButtonStyle == style) return;
  FButtonStyle = style;
  Changed();
}

TColumnButtonStyleEh TColumnEh::EditButtonStyle() const {
  if (FCheckboxes) return cbsNone;
  if (FButtonStyle != cbsAuto) return FButtonStyle;
  return FPickList->Count() > 0 || FKeyList->Count() > 0 ? cbsDropDown : cbsNone;
}

void TColumnEh::SetDisplayFormat(const AnsiString& format) {
  if (FDisplayFormat == format) return;
  FDisplayFormat = format;
  Changed();
}

TColor TColumnEh::Color() const { return FColorSet ? FColor : FGrid->Color(); }

void TColumnEh::SetColor(TColor color) {
  FColorSet = true;
  if (FColor == color) return;
  FColor = color;
  Changed();
}

void TColumnEh::SetCheckboxes(bool checkboxes) {
  if (FCheckboxes == checkboxes) return;
  FCheckboxes = checkboxes;
  Changed();
}

TColumnFooterEh* TColumnEh::FooterOf(int row) {
  // One item in Footers puts the single Footer out of use for all rows: with two items, row 2
  // gives null.
  if (FFooters.Count() > 0) return row >= 0 && row < FFooters.Count() ? FFooters.Items(row) : nullptr;
  return row == 0 ? FFooter.get() : nullptr;
}

AnsiString TColumnEh::DisplayText() const {
  TField* field = Field();
  if (!field || FCheckboxes) return AnsiString();
  if (FKeyList->Count() > 0) {
    // A null value is not looked up, so it does not match even an empty key.
    int i = field->IsNull() ? -1 : FKeyList->IndexOf(field->AsString());
    if (i < 0 && UnlistedShowsFirstPick) i = 0;
    // Keys and texts pair up by position; with three keys and two texts, the third key shows an
    // empty cell.
    return i >= 0 && i < FPickList->Count() ? FPickList->Strings(i) : AnsiString();
  }
  // The placeholder's case tells whether there is text. This stands before the null test, so a
  // null memo gets a placeholder too.
  if ((field->DataType() == ftMemo || field->DataType() == ftFmtMemo) && !FGrid->DrawMemoText)
    return field->AsString().IsEmpty() ? "(memo)" : "(MEMO)";
  if (field->IsNull()) return AnsiString();
  // A field with an OnGetText handler keeps its own text, even when the column has a format.
  if (FDisplayFormat.IsEmpty() || field->OnGetText) return field->DisplayText();
  TFieldType type = field->DataType();
  // Tested ahead of the general numeric case, so these values are formatted as currency and do not
  // go through AsFloat.
  if (type == ftCurrency || type == ftBCD) return FormatCurr(FDisplayFormat, field->AsCurrency());
  if (field->IsNumeric()) return FormatFloat(FDisplayFormat, field->AsFloat());
  if (IsDateField(type)) return FormatDateTime(FDisplayFormat, field->AsDateTime());
  return field->DisplayText();
}

AnsiString TColumnEh::EditText() const {
  TField* field = Field();
  if (!field) return AnsiString();
  if (FKeyList->Count() > 0) return DisplayText();
  return field->Text();
}

TCheckBoxState TColumnEh::CheckState() const {
  TField* field = Field();
  if (!field) return cbGrayed;
  // With keys "1" and "0", the value "1" is checked, "0" unchecked and "2" grayed; with a single
  // key, any other value is grayed. Without keys a null is unchecked, not grayed.
  if (FKeyList->Count() > 0) {
    AnsiString value = field->AsString();
    if (value == FKeyList->Strings(0)) return cbChecked;
    if (FKeyList->Count() > 1 && value == FKeyList->Strings(1)) return cbUnchecked;
    return cbGrayed;
  }
  if (field->IsNull()) return cbUnchecked;
  return field->AsBoolean() ? cbChecked : cbUnchecked;
}

// ---------------------------------------------------------------------------------------------
// TDBGridColumnsEh

TDBGridColumnsEh::~TDBGridColumnsEh() {
  // Silences the column destructors; each still removes itself from FItems, which is what ends the
  // loop.
  FClearing = true;
  while (!FItems.empty()) delete FItems.back();
}

TColumnEh* TDBGridColumnsEh::InsertColumn(int index, bool isDefault) {
  // Count() is a valid place: in a list of three, -1 inserts first and 9 appends.
  index = std::clamp(index, 0, Count());
  auto* column = new TColumnEh(FGrid);
  // Set before the column is reported or handed out, because Index, SetIndex and LayoutChanged
  // work through this pointer.
  column->FCollection = this;
  column->FDefault = isDefault;
  FItems.insert(FItems.begin() + index, column);
  Changed();
  return column;
}

TColumnEh* TDBGridColumnsEh::Add() { return Insert(Count()); }

TColumnEh* TDBGridColumnsEh::Insert(int index) {
  // This deletes the grid's own columns, so an index taken before it may be too large: Add after
  // five default columns passes 5, which InsertColumn clamps to 0.
  if (FState == csDefault) SetState(csCustomized);
  return InsertColumn(index, false);
}

TColumnEh* TDBGridColumnsEh::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Column index out of range");
  return FItems[static_cast<size_t>(index)];
}

// Leaves the state alone: a customized collection stays empty, while one in csDefault is filled
// again at the next RebuildDefault.
void TDBGridColumnsEh::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  FClearing = true;
  while (!FItems.empty()) delete FItems.back();
  FClearing = false;
  Changed();
  EndUpdate();
}

void TDBGridColumnsEh::SetState(TDBGridColumnsState state) {
  if (FState == state) return;
  // Stored before the rebuild below, since RebuildDefault returns at once in any other state. On
  // entering csDefault that rebuild also deletes the customized columns, which the loop here
  // spares.
  FState = state;
  // Either way the columns the grid made by itself go.
  BeginUpdate();
  FClearing = true;
  // Runs backwards because each delete shortens FItems; the indexes still to be visited stay
  // valid.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->FDefault) delete FItems[i];
  FClearing = false;
  Changed();
  if (state == csDefault) RebuildDefault();
  EndUpdate();
}

void TDBGridColumnsEh::AddAllColumns(bool deleteExisting) {
  BeginUpdate();
  if (deleteExisting) Clear();
  // Default columns go even when deleteExisting is false, so their fields do not appear twice.
  // Customized columns stay then, and a field they show gets a second column.
  if (FState == csDefault) SetState(csCustomized);
  if (TDataSet* ds = FGrid->Active() ? FGrid->DataSet() : nullptr)
    for (const auto& field : *ds->Fields())
      if (field->Visible) InsertColumn(Count(), false)->SetFieldName(field->FieldName());
  EndUpdate();
}

void TDBGridColumnsEh::RebuildDefault() {
  if (FState != csDefault) return;
  BeginUpdate();
  FClearing = true;
  while (!FItems.empty()) delete FItems.back();
  FClearing = false;
  // Without an active data set the list stays empty. The field name is written directly, because
  // InsertColumn has already noted the change and SetFieldName would only do so again.
  if (TDataSet* ds = FGrid->Active() ? FGrid->DataSet() : nullptr)
    for (const auto& field : *ds->Fields())
      if (field->Visible) InsertColumn(Count(), true)->FFieldName = field->FieldName();
  Changed();
  EndUpdate();
}

void TDBGridColumnsEh::BeginUpdate() { ++FUpdateCount; }

void TDBGridColumnsEh::EndUpdate() {
  // Pairs may nest: only the outermost EndUpdate reports, and one without a BeginUpdate does
  // nothing.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FPendingChange) {
    // Cleared before the grid is told; otherwise a BeginUpdate and EndUpdate pair run inside
    // ColumnsChanged would find it still set and report again.
    FPendingChange = false;
    FGrid->ColumnsChanged();
  }
}

void TDBGridColumnsEh::Changed() {
  if (FUpdateCount > 0) {
    // A flag is enough, since ColumnsChanged carries no detail: ten changes in one update end in a
    // single call.
    FPendingChange = true;
    return;
  }
  FGrid->ColumnsChanged();
}
