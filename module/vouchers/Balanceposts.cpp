#include "vouchers/Balanceposts.h"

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

}  // namespace

void PostBalanceLine(int Inc, int Year, int Month, TDataSet* Line, TADOQuery* Query, bool Reverse) {
  if (Month < 0 || Month > 12) throw EDatabaseError("Balance month " + IntToStr(Month) + " is outside 0 to 12");

  // 1. The line's two sides; the quantity goes with the side that carries the amount. A line
  // without an amount (an opening quantity alone) carries its quantity as it stands, on the debit
  // side, so that taking it out again with the same line restores the row.
  Currency db = Line->FieldByName("DBAmount")->AsCurrency();
  Currency cr = Line->FieldByName("CRAmount")->AsCurrency();
  Currency quantity = Line->FieldByName("Quantity")->AsCurrency();
  Currency qdb = cr.IsZero() ? quantity : Currency();
  Currency qcr = cr.IsZero() ? Currency() : quantity;
  if (Reverse) db = -db, cr = -cr, qdb = -qdb, qcr = -qcr;
  const int s = Reverse ? -1 : 1;
  AnsiString item = Line->FieldByName("Item")->AsString();
  AnsiString subId = Line->FieldByName("Sub_Id")->AsString();
  AnsiString secId = Line->FieldByName("Sec_Id")->AsString();
  AnsiString currId = Line->FieldByName("Curr_Id")->AsString();

  // 2. The balance row of the line's codes. An empty code is stored as ''; a row written with a
  // NULL code by older data still counts as that key.
  Query->Close();
  Query->ParamCheck = true;
  TStringList* sql = Query->SQL();
  sql->BeginUpdate();
  sql->Clear();
  sql->Add("SELECT * FROM QM_A_BALANCE");
  sql->Add("WHERE Inc = " + IntToStr(Inc));
  sql->Add("AND IsYear = " + IntToStr(Year));
  sql->Add("AND Item = :Item");
  sql->Add("AND COALESCE(Sub_Id, '') = :Sub_Id");
  sql->Add("AND COALESCE(Sec_Id, '') = :Sec_Id");
  sql->Add("AND Curr_Id = :Curr_Id");
  sql->EndUpdate();
  TParameters* params = Query->Parameters();
  params->ParamByName("Item")->Value = item;
  params->ParamByName("Sub_Id")->Value = subId;
  params->ParamByName("Sec_Id")->Value = secId;
  params->ParamByName("Curr_Id")->Value = currId;

  try {
    Query->Open();

    // 3. A new row starts at the table's defaults.
    if (Query->IsEmpty()) {
      Query->Append();
      Query->FieldByName("Inc")->SetAsInteger(Inc);
      Query->FieldByName("IsYear")->SetAsInteger(Year);
      Query->FieldByName("ItemList")->SetAsString(item + "." + subId + "." + secId);
      Query->FieldByName("Item")->SetAsString(item);
      Query->FieldByName("Sub_Id")->SetAsString(subId);
      Query->FieldByName("Sec_Id")->SetAsString(secId);
      Query->FieldByName("Curr_Id")->SetAsString(currId);
    } else {
      Query->Edit();
    }

    // 4. The month's debit turnover.
    if (Month > 0) {
      Add(Query, Column("DBAmt_", Month), db);
      Add(Query, Column("DBQty_", Month), qdb);
    }
    // 5. The balances at the end of this month and every later one (month 0: the opening too).
    for (int k = Month; k <= 12; ++k) {
      Add(Query, Column("Amt_", k), db - cr);
      Add(Query, Column("Qty_", k), qdb - qcr);
    }
    // 6. The number of posted lines.
    if (Month != 0) {
      TField* count = Query->FieldByName("RecCount");
      count->SetAsInteger(count->AsInteger() + s);
    }
    // 7. The post writes back what was read, or fails when someone changed it meanwhile.
    Query->Post();
    // 8. The values are now those the server stored.
    if (RowIsEmpty(Query)) Query->Delete();
  } catch (...) {
    Query->Close();
    throw;
  }
  // 9. The statement is closed on the way out.
  Query->Close();
}
