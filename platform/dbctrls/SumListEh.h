#pragma once
// The grid's sum list: one sum item for every footer that shows a sum, an average or a count.
//
// Sums are computed from the rows when they are read, in exact money arithmetic, over every row
// the grid shows (the data set's view, the record being edited or inserted with its current
// values). So they are current after every post, delete, cancel, scroll and field change, also
// while the data set's controls are disabled.
#include <vector>

#include "rtl/Currency.h"
#include "rtl/Object.h"

class TColumnFooterEh;
class TDBGridEh;

enum TGroupOperation { goSum, goAvg, goCount };

class TDBSum : public TObject {
 public:
  // The field summed: the footer's FieldName, else its column's.
  AnsiString FieldName() const;
  TGroupOperation GroupOperation() const;
  // 0 while the sum list is inactive or the data set closed. A count counts the rows; an
  // average is the sum of the non-null values over their number, truncated to four decimals.
  Currency SumValue() const;
  TColumnFooterEh* Footer() const { return FFooter; }

 private:
  friend class TColumnFooterEh;
  explicit TDBSum(TColumnFooterEh* footer) : FFooter(footer) {}
  TColumnFooterEh* FFooter;
};

class TDBSumCollection : public TObject {
 public:
  explicit TDBSumCollection(TDBGridEh* grid) : FGrid(grid) {}
  // The sum items of the grid's footers, column by column.
  int Count() const { return static_cast<int>(Items().size()); }
  TDBSum* Items(int index) const;
  TDBSum* operator[](int index) const { return Items(index); }

 private:
  std::vector<TDBSum*> Items() const;
  TDBGridEh* FGrid;
};

class TDBGridEhSumList : public TObject {
 public:
  explicit TDBGridEhSumList(TDBGridEh* grid) : FGrid(grid), FSumCollection(grid) {}
  bool Active() const { return FActive; }
  void SetActive(bool active);
  TDBSumCollection* SumCollection() { return &FSumCollection; }
  // The sums are always current; kept for code that asks for a recount.
  void RecalcAll();

 private:
  TDBGridEh* FGrid;
  TDBSumCollection FSumCollection;
  bool FActive = false;
};
