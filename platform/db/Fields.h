#pragma once
// Fields: the typed view of one column of a data set's current record. A field reads the record
// the data set is on (or the row a data-aware control is drawing) and writes into the record being
// edited. NULL reads as 0, '' and false.
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/FieldDefs.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Object.h"
#include "rtl/Variant.h"
#include "vcl/Controls.h"

class TDataSet;
class TField;

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, AnsiString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const AnsiString& Text)>;

class TField : public TObject {
 public:
  TField(TDataSet* dataSet, const TFieldDef& def, int index);

  TDataSet* DataSet() const { return FDataSet; }
  const AnsiString& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  // Width units a string field holds (0: unbounded).
  int Size() const { return FSize; }
  int Index() const { return FIndex; }
  int FieldNo() const { return FIndex + 1; }

  Variant Value() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  AnsiString AsString() const;
  void SetAsString(const AnsiString& value);
  int AsInteger() const;
  void SetAsInteger(int value);
  long long AsLargeInt() const;
  void SetAsLargeInt(long long value);
  double AsFloat() const;
  void SetAsFloat(double value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  bool IsNull() const;
  void Clear() { SetValue(Variant::Null()); }

  // The text a control shows: OnGetText, else the display format, else AsString.
  AnsiString DisplayText() const;
  // The text a control edits: OnGetText (DisplayText false), else the edit format, else AsString;
  // setting it goes through OnSetText, else AsString.
  AnsiString Text() const;
  void SetText(const AnsiString& text);

  // The label of titles and messages: DisplayLabel when set, else the field name.
  AnsiString DisplayLabel() const { return FDisplayLabel.IsEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const AnsiString& label) { FDisplayLabel = label; }
  AnsiString DisplayName() const { return DisplayLabel(); }
  // Characters a control shows: the size of a string field, else 10, unless set.
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { FDisplayWidth = width; }

  // The value this field would store for `value`: converted to the field's type, a string cut to
  // its size, a number checked against its range. Throws EDatabaseError when it does not fit.
  Variant Convert(const Variant& value) const;
  bool IsNumeric() const;

  AnsiString DisplayFormat;
  AnsiString EditFormat;
  TAlignment Alignment = taLeftJustify;
  bool ReadOnly = false;
  bool Visible = true;
  bool Required = false;
  long long Tag = 0;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 private:
  friend class TFields;
  // Every property the code may set back to what a new field of `def` at `index` has.
  void ResetProperties(const TFieldDef& def, int index);
  AnsiString FormattedText(const AnsiString& format) const;
  [[noreturn]] void ConvertError(const AnsiString& text, const char* kind) const;

  TDataSet* FDataSet = nullptr;
  AnsiString FFieldName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FIndex = 0;
  AnsiString FDisplayLabel;
  int FDisplayWidth = 0;
};

// The class library's field classes, so that ClassName and casts answer as there; the behaviour
// lives in TField by DataType.
class TStringField : public TField {
  using TField::TField;
};
class TMemoField : public TField {
  using TField::TField;
};
class TSmallintField : public TField {
  using TField::TField;
};
class TIntegerField : public TField {
  using TField::TField;
};
class TWordField : public TField {
  using TField::TField;
};
class TLargeintField : public TField {
  using TField::TField;
};
class TAutoIncField : public TField {
  using TField::TField;
};
class TBooleanField : public TField {
  using TField::TField;
};
class TFloatField : public TField {
  using TField::TField;
};
class TCurrencyField : public TField {
  using TField::TField;
};
class TBCDField : public TField {
  using TField::TField;
};
class TDateField : public TField {
  using TField::TField;
};
class TTimeField : public TField {
  using TField::TField;
};
class TDateTimeField : public TField {
  using TField::TField;
};

std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index);

class TFields {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TField* Fields(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TField* operator[](int index) const { return Fields(index); }
  // Letters compared without regard to case (PostgreSQL folds names); null when absent.
  TField* FindField(const AnsiString& name) const;
  // Throws EDatabaseError "Field 'X' not found".
  TField* FieldByName(const AnsiString& name) const;
  int IndexOf(const TField* field) const { return field ? field->Index() : -1; }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  friend class TDataSet;
  // Names are looked up many times per row: an index by name, ASCII case folded as it hashes.
  struct FoldedHash {
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  void SetFields(std::vector<std::unique_ptr<TField>> items);
  // A data set mostly opens again with the columns it had: closing puts its fields aside, and the
  // next open takes them back, reset as new, when they fit its definitions (else they are freed).
  void Stow();
  bool Restore(const TFieldDefs& defs);
  using NameIndex = std::unordered_map<std::string_view, TField*, FoldedHash, FoldedEqual>;
  std::vector<std::unique_ptr<TField>> FItems;
  NameIndex FByName;  // views of the fields' names
  std::vector<std::unique_ptr<TField>> FStowed;
  NameIndex FStowedByName;
};
