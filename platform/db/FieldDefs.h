#pragma once
// What a data set's columns are before it is opened: name, type, size and whether a value is
// required. Fields are made from these definitions when the data set opens.
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"

enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
};

class TFieldDef {
 public:
  TFieldDef(AnsiString name, TFieldType type, int size, bool required)
      : Name(std::move(name)), DataType(type), Size(size), Required(required) {}
  AnsiString Name;
  TFieldType DataType = ftUnknown;
  // Width units of a string field (0: unbounded); ignored for other types.
  int Size = 0;
  bool Required = false;
};

class TFieldDefs {
 public:
  TFieldDef* Add(const AnsiString& name, TFieldType type, int size = 0, bool required = false);
  void Clear() { FItems.clear(); }
  // Replaces every definition at once; throws on a name missing or given twice.
  void Assign(std::vector<TFieldDef> defs);
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TFieldDef* operator[](int index) const { return Items(index); }
  // Letters compared without regard to case; -1 / null when absent.
  int IndexOf(const AnsiString& name) const;
  TFieldDef* Find(const AnsiString& name) const;

 private:
  std::vector<std::unique_ptr<TFieldDef>> FItems;
};

// The class library's names of the types, for messages ("String", "Integer", ...).
AnsiString FieldTypeName(TFieldType type);
