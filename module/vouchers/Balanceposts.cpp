#include "vouchers/Balanceposts.h"

#include <algorithm>
#include <vector>

#include "ado/ADODB.h"
#include "rtl/Exceptions.h"

namespace {

AnsiString Column(const char* name, int month) { return AnsiString(name) + IntToStr(month); }

void Add(TADOQuery* query, const AnsiString& name, Currency delta) {
  // A column that does not move is left unassigned: a new row keeps the table's default, and the
  // write-back neither sets nor checks it.
  if (delta.IsZero()) return;
  TField* field = query->FieldByName(name);
  field->SetAsCurrency(field->AsCurrency() + delta);
}

// Nothing is left in the row: no posted line, no opening and no balance or turnover of any month.
// Quantities count too, so an opening quantity without an amount is kept.
bool RowIsEmpty(TADOQuery* query) {
  if (query->FieldByName("RecCount")->AsInteger() != 0) return false;
  if (!query->FieldByName("Amt_0")->AsCurrency().IsZero()) return false;
  if (!query->FieldByName("Qty_0")->AsCurrency().IsZero()) return false;
  for (int k = 1; k <= 12; ++k)
    for (const char* name : {"Amt_", "DBAmt_", "Qty_", "DBQty_"})
      if (!query->FieldByName(Column(name, k))->AsCurrency().IsZero()) return false;
  return true;
}

// One line's movement of a balance row and the row's key.
struct TLineMove {
  Currency DB, CR, DBQty, CRQty;
  int Count = 1;
  AnsiString Item, SubId, SecId, CurrId;

  bool SameKey(const TLineMove& other) const {
    return Item == other.Item && SubId == other.SubId && SecId == other.SecId && CurrId == other.CurrId;
  }
};

// The line's two sides; the quantity goes with the side that carries the amount. A line without an
// amount (an opening quantity alone) carries its quantity as it stands, on the debit side, so that
// taking it out again with the same line restores the row.
TLineMove ReadMove(TDataSet* Line, bool Reverse) {
  TLineMove m;
  m.DB = Line->FieldByName("DBAmount")->AsCurrency();
  m.CR = Line->FieldByName("CRAmount")->AsCurrency();
  Currency quantity = Line->FieldByName("Quantity")->AsCurrency();
  m.DBQty = m.CR.IsZero() ? quantity : Currency();
  m.CRQty = m.CR.IsZero() ? Currency() : quantity;
  if (Reverse) m.DB = -m.DB, m.CR = -m.CR, m.DBQty = -m.DBQty, m.CRQty = -m.CRQty, m.Count = -1;
  m.Item = Line->FieldByName("Item")->AsString();
  m.SubId = Line->FieldByName("Sub_Id")->AsString();
  m.SecId = Line->FieldByName("Sec_Id")->AsString();
  m.CurrId = Line->FieldByName("Curr_Id")->AsString();
  return m;
}

// The open rows' record of the move's key, made current; false when there is none. An empty code
// is stored as ''; a row written with a NULL code by older data still counts as that key.
bool FindRow(TADOQuery* query, const TLineMove& m) {
  for (query->First(); !query->Eof(); query->Next())
    if (query->FieldByName("Item")->AsString() == m.Item && query->FieldByName("Sub_Id")->AsString() == m.SubId &&
        query->FieldByName("Sec_Id")->AsString() == m.SecId && query->FieldByName("Curr_Id")->AsString() == m.CurrId)
      return true;
  return false;
}

// Adds one move into its row of the rows open on `query` (a new row starts at the table's
// defaults) and writes the row back.
void AddMove(TADOQuery* query, int Inc, int Year, int Month, const TLineMove& m) {
  if (FindRow(query, m)) {
    query->Edit();
  } else {
    query->Append();
    query->FieldByName("Inc")->SetAsInteger(Inc);
    query->FieldByName("IsYear")->SetAsInteger(Year);
    query->FieldByName("ItemList")->SetAsString(m.Item + "." + m.SubId + "." + m.SecId);
    query->FieldByName("Item")->SetAsString(m.Item);
    query->FieldByName("Sub_Id")->SetAsString(m.SubId);
    query->FieldByName("Sec_Id")->SetAsString(m.SecId);
    query->FieldByName("Curr_Id")->SetAsString(m.CurrId);
  }
  if (Month > 0) {
    Add(query, Column("DBAmt_", Month), m.DB);
    Add(query, Column("DBQty_", Month), m.DBQty);
  }
  // The balances at the end of this month and every later one (month 0: the opening too).
  for (int k = Month; k <= 12; ++k) {
    Add(query, Column("Amt_", k), m.DB - m.CR);
    Add(query, Column("Qty_", k), m.DBQty - m.CRQty);
  }
  if (Month != 0) {
    TField* count = query->FieldByName("RecCount");
    count->SetAsInteger(count->AsInteger() + m.Count);
  }
  // The post writes back what was read, or fails when someone changed it meanwhile; the values
  // are then those the server stored.
  query->Post();
  if (RowIsEmpty(query)) query->Delete();
}

// The distinct keys of the moves, in order of first appearance.
std::vector<const TLineMove*> KeysOf(const std::vector<TLineMove>& moves) {
  std::vector<const TLineMove*> keys;
  for (const TLineMove& m : moves)
    if (std::none_of(keys.begin(), keys.end(), [&](const TLineMove* k) { return k->SameKey(m); })) keys.push_back(&m);
  return keys;
}

// The statement that reads the balance rows of every move's key at once.
void SetRowsRead(int Inc, int Year, const std::vector<TLineMove>& moves, TADOQuery* Query) {
  std::vector<const TLineMove*> keys = KeysOf(moves);
  Query->Close();
  Query->ParamCheck = true;
  TStringList* sql = Query->SQL();
  sql->BeginUpdate();
  sql->Clear();
  sql->Add("SELECT * FROM QM_A_BALANCE");
  sql->Add("WHERE Inc = :Inc");
  sql->Add("AND IsYear = :IsYear");
  for (size_t i = 0; i < keys.size(); ++i) {
    const AnsiString n = IntToStr(static_cast<long long>(i));
    sql->Add((i == 0 ? "AND (" : " OR ") + AnsiString("(Item = :Item") + n + " AND COALESCE(Sub_Id, '') = :Sub_Id" + n +
             " AND COALESCE(Sec_Id, '') = :Sec_Id" + n + " AND Curr_Id = :Curr_Id" + n + ")");
  }
  sql->Add(")");
  sql->EndUpdate();
  TParameters* params = Query->Parameters();
  params->ParamByName("Inc")->Value = Variant(Inc);
  params->ParamByName("IsYear")->Value = Variant(Year);
  for (size_t i = 0; i < keys.size(); ++i) {
    const AnsiString n = IntToStr(static_cast<long long>(i));
    params->ParamByName("Item" + n)->Value = keys[i]->Item;
    params->ParamByName("Sub_Id" + n)->Value = keys[i]->SubId;
    params->ParamByName("Sec_Id" + n)->Value = keys[i]->SecId;
    params->ParamByName("Curr_Id" + n)->Value = keys[i]->CurrId;
  }
}

std::vector<TLineMove> ReadMoves(TDataSet* Lines, bool Reverse) {
  std::vector<TLineMove> moves;
  for (Lines->First(); !Lines->Eof(); Lines->Next()) moves.push_back(ReadMove(Lines, Reverse));
  return moves;
}

// Reads the balance rows of every move's key in one statement and adds the moves into them in
// order.
void PostMoves(int Inc, int Year, int Month, const std::vector<TLineMove>& moves, TADOQuery* Query) {
  if (Month < 0 || Month > 12) throw EDatabaseError("Balance month " + IntToStr(Month) + " is outside 0 to 12");
  if (moves.empty()) return;
  SetRowsRead(Inc, Year, moves, Query);
  try {
    Query->Open();
    for (const TLineMove& m : moves) AddMove(Query, Inc, Year, Month, m);
  } catch (...) {
    Query->Close();
    throw;
  }
  Query->Close();
}

}  // namespace

void PostBalanceLine(int Inc, int Year, int Month, TDataSet* Line, TADOQuery* Query, bool Reverse) {
  PostMoves(Inc, Year, Month, {ReadMove(Line, Reverse)}, Query);
}

void PostBalanceLines(int Inc, int Year, int Month, TDataSet* Lines, TADOQuery* Query, bool Reverse) {
  PostMoves(Inc, Year, Month, ReadMoves(Lines, Reverse), Query);
}

void SetBalanceRowsRead(int Inc, int Year, TDataSet* Lines, TADOQuery* Query) {
  std::vector<TLineMove> moves = ReadMoves(Lines, false);
  if (!moves.empty()) SetRowsRead(Inc, Year, moves, Query);
}
