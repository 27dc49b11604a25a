#pragma once
// The one writer that adds a voucher line into the monthly balances of QM_A_BALANCE or takes it out
// again. TZELDataEdit::PostBalance runs it with the host's account set; it lives in a unit of its
// own so that code without a screen (benchmarks, tools) can run the same statements.
//
// It runs inside the caller's transaction on `Query`'s connection and never begins, commits or
// rolls back: any failure raises and the caller rolls back. Sums are exact money. The row is read
// and written back through the data layer's optimistic check (the UPDATE matches the values it
// read), so when two users post to one balance row at once the later write finds the row changed,
// fails, and its transaction rolls back instead of overwriting the other's sum; two first lines of
// one key meet at the table's unique constraint.
class TDataSet;
class TADOQuery;

// Adds (Reverse false) or takes out (Reverse true) the line on which `Line` stands: its DBAmount,
// CRAmount and Quantity (money; the quantity unsigned, on the side that carries the amount; on a
// line without an amount, signed as a debit) and
// its Item, Sub_Id, Sec_Id, Curr_Id. Month 1 to 12 posts into that month's debit turnover and the
// balances from that month on, with RecCount; month 0 is an opening balance (Amt_0 and every
// month-end balance, no turnover, no RecCount). A row left without anything in it is deleted.
// Throws EDatabaseError for a month outside 0 to 12.
void PostBalanceLine(int Inc, int Year, int Month, TDataSet* Line, TADOQuery* Query, bool Reverse);

// The same for every line of `Lines` in order, reading the balance rows of all their codes in one
// statement (the cursor is left after the last line).
void PostBalanceLines(int Inc, int Year, int Month, TDataSet* Lines, TADOQuery* Query, bool Reverse);

// The statement with which PostBalanceLines reads the balance rows of `Lines`, set on `Query` and
// not opened, so that it can be sent ahead (TCustomADODataSet::Prefetch).
void SetBalanceRowsRead(int Inc, int Year, TDataSet* Lines, TADOQuery* Query);
