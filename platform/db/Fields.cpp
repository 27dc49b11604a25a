/*
 * Gives typed access to the columns of a data set's current record and keeps the list of fields
 * with its index by name. A field stores no value: getters read through the data set's FieldValue
 * and setters all end in SetValue, which hands the value to SetFieldValue. Convert turns a value
 * into the form the column's type stores, or throws. The list can be stowed and later restored, so
 * that the same field objects serve again when the columns have not changed.
 */
#include "db/Fields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "db/DataSet.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace {

bool IsIntegerType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}

bool IsTextType(TFieldType t) {
  return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar || t == ftWideString;
}

bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// The result says whether the word was recognised and `out` carries its meaning, so " no " returns
// true with out = false. For an unknown word `out` is left as it was.
bool TextIsTrue(const AnsiString& s, bool& out) {
  AnsiString t = s.Trim().UpperCase();
  if (t == "TRUE" || t == "T" || t == "YES" || t == "Y" || t == "1") return out = true, true;
  if (t == "FALSE" || t == "F" || t == "NO" || t == "N" || t == "0") return out = false, true;
  return false;
}

}  // namespace

TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : Required(def.Required),
      FDataSet(dataSet),
      FFieldName(def.Name),
      FDataType(def.DataType),
      FSize(IsTextType(def.DataType) ? def.Size : 0),
      FIndex(index) {
  ResetProperties(def, index);
}

// Puts everything a user of the field may have set back to its starting value. The constructor and
// TFields::Restore share it, so a reused field starts out like a new one. FDataType must be set
// beforehand, since alignment and ReadOnly depend on it.
void TField::ResetProperties(const TFieldDef& def, int index) {
  FIndex = index;
  DisplayFormat = AnsiString();
  EditFormat = AnsiString();
  Alignment = IsNumeric() ? taRightJustify : taLeftJustify;
  ReadOnly = FDataType == ftAutoInc;
  Visible = true;
  Required = def.Required;
  Tag = 0;
  OnChange = nullptr;
  OnValidate = nullptr;
  OnGetText = nullptr;
  OnSetText = nullptr;
  FDisplayLabel = AnsiString();
  FDisplayWidth = 0;
}

bool TField::IsNumeric() const {
  return IsIntegerType(FDataType) || FDataType == ftFloat || FDataType == ftCurrency || FDataType == ftBCD;
}

// An explicit width wins, then the size of an ftString field; anything else gets 10. A String of
// size 40 is 40 wide, an Integer 10.
int TField::DisplayWidth() const {
  if (FDisplayWidth > 0) return FDisplayWidth;
  if (FDataType == ftString && FSize > 0) return FSize;
  return 10;
}

void TField::ConvertError(const AnsiString& text, const char* kind) const {
  throw EDatabaseError("'" + text + "' is not a valid " + kind + " value for field '" + DisplayName() + "'");
}

// Blank input becomes Null for every type. Text columns cut what is too long instead of refusing
// it; the other types throw EDatabaseError for a value that does not fit.
Variant TField::Convert(const Variant& value) const {
  if (value.IsBlank()) return Variant::Null();
  const AnsiString* text = std::get_if<AnsiString>(&value.Value);
  if (IsTextType(FDataType)) {
    // Memos are never cut, whatever size their definition gives. For a sized field of 10, a text
    // of 5 units is taken as it is and one of 6 goes through AnsiCut.
    bool sized = FSize > 0 && FDataType != ftMemo && FDataType != ftFmtMemo;
    // No character is wider than two units, so a text of at most half the size fits unmeasured.
    if (text) return sized && text->size() * 2 > static_cast<size_t>(FSize) ? AnsiCut(*text, FSize) : *text;
    AnsiString s = value.AsString();
    return sized ? AnsiCut(s, FSize) : s;
  }
  // Only non-text columns get here, so an emptied edit box clears a number or date, while a text
  // column keeps its spaces.
  if (text && text->Trim().IsEmpty()) return Variant::Null();
  try {
    if (IsIntegerType(FDataType)) {
      long long v = 0;
      if (text) {
        AnsiString t = text->Trim();
        // Skips one leading sign; what follows must be digits only. A lone "-" has start equal to
        // the length and is refused, as is "12.5" for its point.
        size_t start = !t.empty() && (t.At0(0) == '+' || t.At0(0) == '-') ? 1 : 0;
        if (start == t.size() || t.find_first_not_of("0123456789", start) != std::string::npos)
          ConvertError(*text, "integer");
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise reject a good number.
        errno = 0;
        v = std::strtoll(t.c_str(), nullptr, 10);
        if (errno == ERANGE) ConvertError(*text, "integer");
      } else {
        v = value.AsInt64();
      }
      // The limits start at the full 64-bit range, which is what ftLargeint keeps, and narrow by
      // type: 40000 passes for ftWord but not for ftSmallint.
      long long lo = std::numeric_limits<long long>::min(), hi = std::numeric_limits<long long>::max();
      if (FDataType == ftSmallint) lo = -32768, hi = 32767;
      if (FDataType == ftWord) lo = 0, hi = 65535;
      if (FDataType == ftInteger || FDataType == ftAutoInc)
        lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
      if (v < lo || v > hi)
        throw EDatabaseError(IntToStr(v) + " is not a valid value for field '" + DisplayName() +
                             "'. The allowed range is " + IntToStr(lo) + " to " + IntToStr(hi));
      return v;
    }
    switch (FDataType) {
      case ftBoolean:
        if (text) {
          bool b = false;
          if (!TextIsTrue(*text, b)) ConvertError(*text, "boolean");
          return b;
        }
        return value.AsBool();
      case ftFloat: {
        double d = value.AsDouble();
        // Infinity and NaN are refused here.
        if (!std::isfinite(d)) throw EDatabaseError("Invalid floating point value for field '" + DisplayName() + "'");
        return d;
      }
      case ftCurrency:
      case ftBCD:
        if (text) {
          Currency c;
          if (Currency::TryParse(*text, c)) return c;
          // Throws, so the AsCurrency below sees only values that are not text.
          ConvertError(*text, "floating point");
        }
        return value.AsCurrency();
      // The whole part of a date-time is the day and the fraction the time of day: 2.75 is stored
      // as 2 in a date column and as 0.75 in a time column.
      case ftDate: return TDateTime(std::floor(value.AsDateTime().Val));
      case ftTime: {
        double d = value.AsDateTime().Val;
        return TDateTime(d - std::floor(d));
      }
      case ftDateTime: return value.AsDateTime();
      default: return value;
    }
  } catch (const EConvertError&) {
    // Failed conversions by Variant are reported like the checks above, naming the field and the
    // kind of value expected.
    ConvertError(value.AsString(), IsIntegerType(FDataType) ? "integer"
                                   : FDataType == ftBoolean ? "boolean"
                                   : IsDateType(FDataType)  ? "date and time"
                                                            : "floating point");
  }
}

Variant TField::Value() const {
  const Variant& v = FDataSet->FieldValue(this);
  return v.IsBlank() ? Variant::Null() : v;
}

void TField::SetValue(const Variant& value) { FDataSet->SetFieldValue(this, value); }

bool TField::IsNull() const { return FDataSet->FieldValue(this).IsBlank(); }

AnsiString TField::AsString() const {
  const Variant& v = FDataSet->FieldValue(this);
  if (v.IsBlank()) return AnsiString();
  // Positions count from 1: characters 1 to 10 of the ISO text are the date, and the 8 from
  // position 12 are the time.
  if (FDataType == ftDate) return TDateTime(v.AsDateTime()).IsoText().SubString(1, 10);
  if (FDataType == ftTime) return TDateTime(v.AsDateTime()).IsoText().SubString(12, 8);
  return v.AsString();
}

void TField::SetAsString(const AnsiString& value) { SetValue(value); }

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }
void TField::SetAsInteger(int value) { SetValue(value); }
long long TField::AsLargeInt() const { return FDataSet->FieldValue(this).AsInt64(); }
void TField::SetAsLargeInt(long long value) { SetValue(value); }
double TField::AsFloat() const { return FDataSet->FieldValue(this).AsDouble(); }
void TField::SetAsFloat(double value) { SetValue(value); }
Currency TField::AsCurrency() const { return FDataSet->FieldValue(this).AsCurrency(); }
void TField::SetAsCurrency(Currency value) { SetValue(value); }

bool TField::AsBoolean() const {
  const Variant& v = FDataSet->FieldValue(this);
  if (const AnsiString* s = std::get_if<AnsiString>(&v.Value)) {
    bool b = false;
    // Text that is no known word for true or false reads as false and does not throw.
    return TextIsTrue(*s, b) && b;
  }
  return v.AsBool();
}

void TField::SetAsBoolean(bool value) { SetValue(value); }
TDateTime TField::AsDateTime() const { return FDataSet->FieldValue(this).AsDateTime(); }
void TField::SetAsDateTime(TDateTime value) { SetValue(value); }

AnsiString TField::FormattedText(const AnsiString& format) const {
  if (IsNull() || format.IsEmpty()) return AsString();
  // Must come before the IsNumeric test, which is true for these two types as well and would send
  // the amount through a double.
  if (FDataType == ftCurrency || FDataType == ftBCD) return FormatCurr(format, AsCurrency());
  if (IsNumeric()) return FormatFloat(format, AsFloat());
  if (IsDateType(FDataType)) return FormatDateTime(format, AsDateTime());
  return AsString();
}

AnsiString TField::DisplayText() const {
  // A handler replaces the formatting entirely and runs for null values too. Its last argument is
  // true here, for display, and false in Text, for editing.
  if (OnGetText) {
    AnsiString text;
    auto handler = OnGetText;
    handler(const_cast<TField*>(this), text, true);
    return text;
  }
  return FormattedText(DisplayFormat);
}

AnsiString TField::Text() const {
  if (OnGetText) {
    AnsiString text;
    auto handler = OnGetText;
    handler(const_cast<TField*>(this), text, false);
    return text;
  }
  return FormattedText(EditFormat);
}

void TField::SetText(const AnsiString& text) {
  // With a handler set, nothing is stored unless the handler writes the field itself.
  if (OnSetText) {
    auto handler = OnSetText;
    handler(this, text);
  } else {
    SetAsString(text);
  }
}

std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index) {
  switch (def.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return std::make_unique<TStringField>(dataSet, def, index);
    case ftMemo:
    case ftFmtMemo: return std::make_unique<TMemoField>(dataSet, def, index);
    case ftSmallint: return std::make_unique<TSmallintField>(dataSet, def, index);
    case ftInteger: return std::make_unique<TIntegerField>(dataSet, def, index);
    case ftWord: return std::make_unique<TWordField>(dataSet, def, index);
    case ftLargeint: return std::make_unique<TLargeintField>(dataSet, def, index);
    case ftAutoInc: return std::make_unique<TAutoIncField>(dataSet, def, index);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet, def, index);
    case ftFloat: return std::make_unique<TFloatField>(dataSet, def, index);
    case ftCurrency: return std::make_unique<TCurrencyField>(dataSet, def, index);
    case ftBCD: return std::make_unique<TBCDField>(dataSet, def, index);
    case ftDate: return std::make_unique<TDateField>(dataSet, def, index);
    case ftTime: return std::make_unique<TTimeField>(dataSet, def, index);
    case ftDateTime: return std::make_unique<TDateTimeField>(dataSet, def, index);
    // Types without a class of their own, such as ftBlob or ftBytes, get a plain TField.
    default: return std::make_unique<TField>(dataSet, def, index);
  }
}

// Folds each character before mixing it in, because names that FoldedEqual calls equal must have
// the same hash. Both have to use the same folding.
size_t TFields::FoldedHash::operator()(std::string_view name) const {
  size_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(FoldLower(c))) * 1099511628211ull;
  return h;
}

bool TFields::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldLower(x) == FoldLower(y); });
}

void TFields::SetFields(std::vector<std::unique_ptr<TField>> items) {
  // The keys are views of the names inside the fields, so the index is emptied before the
  // assignment destroys the old fields.
  FByName.clear();
  FItems = std::move(items);
  // The first of two fields of one name is the one found, as a search in order would find it.
  for (const auto& f : FItems) FByName.emplace(std::string_view(f->FieldName()), f.get());
}

// Sets the fields aside without destroying them. Swapping moves only ownership: the objects keep
// their addresses, so the name index moves along unchanged and stays right. Fields from an earlier
// Stow are destroyed first.
void TFields::Stow() {
  FStowed.clear();
  FStowedByName.clear();
  FStowed.swap(FItems);
  FStowedByName.swap(FByName);
}

// All or nothing: every stowed field must match the definition at its position in name, type and
// size. If a String column grew from 20 to 30, or two columns changed places, the whole stowed set
// is destroyed and false tells the caller to make new fields. On success, pointers to the fields
// taken before Stow are good again.
bool TFields::Restore(const TFieldDefs& defs) {
  bool fit = static_cast<int>(FStowed.size()) == defs.Count();
  for (int i = 0; fit && i < defs.Count(); ++i) {
    const TFieldDef& def = *defs.Items(i);
    const TField& f = *FStowed[static_cast<size_t>(i)];
    // The same type makes the same field class.
    fit = f.FieldName() == def.Name && f.DataType() == def.DataType &&
          f.Size() == (IsTextType(def.DataType) ? def.Size : 0);
  }
  if (!fit) {
    FStowed.clear();
    FStowedByName.clear();
    return false;
  }
  // Drops formats, labels and handlers left from the earlier use, and takes Required from the new
  // definition, which the comparison above does not look at.
  for (int i = 0; i < defs.Count(); ++i) FStowed[static_cast<size_t>(i)]->ResetProperties(*defs.Items(i), i);
  FItems.swap(FStowed);
  FByName.swap(FStowedByName);
  // After the swap these hold whatever was in the list before the call, which ends here.
  FStowed.clear();
  FStowedByName.clear();
  return true;
}

TField* TFields::FindField(const AnsiString& name) const {
  auto it = FByName.find(std::string_view(name));
  return it == FByName.end() ? nullptr : it->second;
}

TField* TFields::FieldByName(const AnsiString& name) const {
  TField* f = FindField(name);
  // For callers that cannot go on without the field; FindField returns null instead.
  if (!f) throw EDatabaseError("Field '" + name + "' not found");
  return f;
}
