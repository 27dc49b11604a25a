#pragma once
// The columns of TDBGridEh: the field each shows, its title, width, alignment, read-only state,
// edit button, pick and key lists, display format, colours and footers.
//
// A column's font, colour and alignment follow the grid (and its field) until they are set; its
// title follows the grid's title font and the field's label; its footers the grid's footer font
// and colour.
#include <functional>
#include <memory>
#include <vector>

#include "db/Fields.h"
#include "dbctrls/EditButtonsEh.h"
#include "dbctrls/SumListEh.h"
#include "rtl/Variant.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

class TDBGridEh;
class TColumnEh;
class TDBGridColumnsEh;

enum TColumnButtonStyleEh { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown };
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText, fvtRecNo };
enum TDBGridColumnsState { csDefault, csCustomized };

// A typed or chosen value is about to be written into the column's field: Text as typed, Value
// the value to store (the key of a key list), UseText whether Text (through the field's text) or
// Value is written. Set Handled when the handler wrote (or refused) the value itself.
using TColCellUpdateDataEventEh =
    std::function<void(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled)>;

// A font that follows another one until it is set.
class TDefaultedFont {
 public:
  explicit TDefaultedFont(std::function<const TFont*()> source, std::function<void()> changed);
  TDefaultedFont(const TDefaultedFont&) = delete;
  TDefaultedFont& operator=(const TDefaultedFont&) = delete;
  // The font to read or change; a change makes it the column's own.
  TFont* Get();
  // The font in force for drawing.
  const TFont& Effective() const;
  bool Assigned() const { return FAssigned; }

 private:
  std::function<const TFont*()> FSource;
  std::function<void()> FChanged;
  std::unique_ptr<TFont> FFont;
  bool FAssigned = false;
  bool FRefreshing = false;
};

class TColumnTitleEh : public TObject {
 public:
  // The title's text; "A|B" is a group title A over the column title B when the grid shows
  // multi-line titles. Empty: the field's label.
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& caption);
  // The caption in force: Caption, else the field's DisplayLabel, else the field name.
  AnsiString Text() const;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFont* Font() { return FFont.Get(); }
  const TFont& EffectiveFont() const { return FFont.Effective(); }
  AnsiString Hint;
  TColumnEh* Column() const { return FColumn; }

 private:
  friend class TColumnEh;
  explicit TColumnTitleEh(TColumnEh* column);
  TColumnEh* FColumn;
  AnsiString FCaption;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clBtnFace;
  TDefaultedFont FFont;
};

class TColumnFooterEh : public TObject {
 public:
  ~TColumnFooterEh() override;
  TFooterValueType ValueType() const { return FValueType; }
  void SetValueType(TFooterValueType type);
  // The text of a static footer.
  const AnsiString& Value() const { return FValue; }
  void SetValue(const AnsiString& value);
  // The column's alignment until set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment);
  // For sums and averages ("#0.00"); empty: the column's display format, else plain decimals.
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& format);
  // The field a sum or value footer reads; empty: the column's field.
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& name);
  // clNone: the grid's FooterColor.
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFont* Font() { return FFont.Get(); }
  const TFont& EffectiveFont() const { return FFont.Effective(); }
  bool WordWrap = false;
  // The sum item behind a sum, average or count footer (null for other kinds).
  TDBSum* SumItem() const;
  TColumnEh* Column() const { return FColumn; }

 private:
  friend class TColumnEh;
  friend class TColumnFootersEh;
  explicit TColumnFooterEh(TColumnEh* column);
  void Changed() const;
  TColumnEh* FColumn;
  TFooterValueType FValueType = fvtNon;
  AnsiString FValue;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  AnsiString FDisplayFormat;
  AnsiString FFieldName;
  TColor FColor = clNone;
  TDefaultedFont FFont;
  std::unique_ptr<TDBSum> FSum;
};

// The footers of a column when the grid has several footer rows: item i is footer row i.
class TColumnFootersEh : public TObject {
 public:
  explicit TColumnFootersEh(TColumnEh* column) : FColumn(column) {}
  TColumnFooterEh* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TColumnFooterEh* Items(int index) const;
  TColumnFooterEh* operator[](int index) const { return Items(index); }
  void Delete(int index);
  void Clear();

 private:
  friend class TColumnEh;
  TColumnEh* FColumn;
  std::vector<std::unique_ptr<TColumnFooterEh>> FItems;
};

class TColumnEh : public TObject {
 public:
  // Deleting a column takes it out of its grid.
  ~TColumnEh() override;

  TDBGridEh* Grid() const { return FGrid; }
  TDBGridColumnsEh* Collection() const { return FCollection; }
  int Index() const;
  void SetIndex(int index);

  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& name);
  // The field of that name in the grid's data set; null without one.
  TField* Field() const;
  TColumnTitleEh* Title() { return &FTitle; }
  const TColumnTitleEh* Title() const { return &FTitle; }
  // Pixels; until set, from the field's display width and the title.
  int Width() const;
  void SetWidth(int width);
  // Until set: right for number fields, else the field's alignment.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout layout);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  TColumnButtonStyleEh ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyleEh style);
  // The style in force: cbsAuto gives a drop-down button to a column with a pick or key list and
  // none otherwise; check-box columns have none.
  TColumnButtonStyleEh EditButtonStyle() const;
  // The texts the drop-down list offers.
  TStrings* PickList() const { return FPickList.get(); }
  // The stored values of the pick list's texts, line by line: the cell shows the pick text of its
  // value, and nothing for a value not in the list. With check boxes: the checked value, then the
  // unchecked one ("1", "0").
  TStrings* KeyList() const { return FKeyList.get(); }
  // A value that is not in the key list (or no value) shows the first pick text instead of nothing.
  bool UnlistedShowsFirstPick = false;
  // The format of numbers and dates in the cell ("#0.00"); empty: the field's own text.
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& format);
  AnsiString EditMask;
  // The grid's colour until set.
  TColor Color() const;
  void SetColor(TColor color);
  TFont* Font() { return FFont.Get(); }
  const TFont& EffectiveFont() const { return FFont.Effective(); }
  // A check box instead of text (boolean and flag fields).
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool checkboxes);
  // The footer of the first footer row (when Footers is empty).
  TColumnFooterEh* Footer() { return FFooter.get(); }
  const TColumnFooterEh* Footer() const { return FFooter.get(); }
  TColumnFootersEh* Footers() { return &FFooters; }
  const TColumnFootersEh* Footers() const { return &FFooters; }
  // The footer of footer row `row`: Footers[row] when Footers has items, else Footer for row 0.
  TColumnFooterEh* FooterOf(int row);

  bool AlwaysShowEditButton = false;
  bool TabStop = true;
  bool WordWrap = false;
  int DropDownRows = 7;
  int DropDownWidth = 0;
  long long Tag = 0;

  TButtonClickEventEh OnEditButtonClick;
  TColCellUpdateDataEventEh OnUpdateData;

  // The text the cell shows for the row the data set reads (see TDataSet::SetReadRow).
  AnsiString DisplayText() const;
  // The text the in-place editor starts with: the pick text for a key list, else the field's text.
  AnsiString EditText() const;
  // The state of a check-box cell for the row the data set reads.
  TCheckBoxState CheckState() const;

 private:
  friend class TDBGridColumnsEh;
  friend class TColumnTitleEh;
  friend class TColumnFooterEh;
  friend class TColumnFootersEh;
  explicit TColumnEh(TDBGridEh* grid);
  void Changed() const;
  void LayoutChanged() const;

  TDBGridEh* FGrid;
  TDBGridColumnsEh* FCollection = nullptr;
  AnsiString FFieldName;
  TColumnTitleEh FTitle;
  int FWidth = -1;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  TTextLayout FLayout = tlCenter;
  bool FReadOnly = false;
  bool FVisible = true;
  TColumnButtonStyleEh FButtonStyle = cbsAuto;
  std::unique_ptr<TControlStrings> FPickList;
  std::unique_ptr<TControlStrings> FKeyList;
  AnsiString FDisplayFormat;
  TColor FColor = clWindow;
  bool FColorSet = false;
  TDefaultedFont FFont;
  bool FCheckboxes = false;
  std::unique_ptr<TColumnFooterEh> FFooter;
  TColumnFootersEh FFooters;
  bool FDefault = false;
};

class TDBGridColumnsEh : public TObject {
 public:
  explicit TDBGridColumnsEh(TDBGridEh* grid) : FGrid(grid) {}
  ~TDBGridColumnsEh() override;

  // A new last column. Columns the grid made for the fields by itself (csDefault) go first.
  TColumnEh* Add();
  TColumnEh* Insert(int index);
  int Count() const { return static_cast<int>(FItems.size()); }
  // EInvalidOperation out of range.
  TColumnEh* Items(int index) const;
  TColumnEh* operator[](int index) const { return Items(index); }
  void Delete(int index) { delete Items(index); }
  void Clear();
  // csDefault: the grid shows one column per field of its data set, made by itself.
  TDBGridColumnsState State() const { return FState; }
  void SetState(TDBGridColumnsState state);
  // Adds a column for every field of the data set (after deleting the others when asked).
  void AddAllColumns(bool deleteExisting);
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TColumnEh;
  friend class TDBGridEh;
  TColumnEh* InsertColumn(int index, bool isDefault);
  // The grid's data set was opened, closed or re-laid: default columns are made again.
  void RebuildDefault();
  void Changed();

  TDBGridEh* FGrid;
  std::vector<TColumnEh*> FItems;
  TDBGridColumnsState FState = csDefault;
  int FUpdateCount = 0;
  bool FPendingChange = false;
  bool FClearing = false;
};
