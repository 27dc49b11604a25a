#pragma once
// The ledger kinds: which detail book an account keeps (the Ledger column of QM_A_ITEM), and what
// each kind carries on a line and in its book.
#include "rtl/AnsiString.h"

constexpr int lkThreeColumn = 0;      // 三栏式明细帐: debit, credit and balance
constexpr int lkForeignCurrency = 1;  // 三栏式明细帐(外币): the same, with the line's currency
constexpr int lkJournal = 2;          // 日记帐: by day, with the line's currency
constexpr int lkStock = 3;            // 存货分类帐: with quantities; a sub-item's notes name its unit
constexpr int lkColumnarDebit = 4;    // 多栏式明细帐(借): a column per sub-item, debit side
constexpr int lkColumnarCredit = 5;   // 多栏式明细帐(贷): a column per sub-item, credit side
// No account's kind: the general ledger's book, as the ledger screens and the print queue carry it.
constexpr int lkGeneralLedger = 6;

// The kinds an account can have.
constexpr bool IsLedgerKind(int kind) { return kind >= lkThreeColumn && kind <= lkColumnarCredit; }
// The kinds whose lines carry a currency of their own (rate, foreign amount, quantity).
constexpr bool KeepsCurrency(int kind) { return kind == lkForeignCurrency || kind == lkJournal; }
// The kinds whose lines carry a second figure beside the amount: a currency's or the stock's quantity.
constexpr bool KeepsQuantity(int kind) { return KeepsCurrency(kind) || kind == lkStock; }
// The kinds whose book shows the sub-items as its columns.
constexpr bool IsColumnar(int kind) { return kind == lkColumnarDebit || kind == lkColumnarCredit; }
// The kinds that keep a book of their own for each sub-item.
constexpr bool KeepsSubItemBooks(int kind) { return kind >= lkThreeColumn && kind <= lkStock; }

// Display name of a ledger kind; empty for any other number.
AnsiString LedgerKindName(unsigned char Kind);
