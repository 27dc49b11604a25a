#pragma once
// A books database of one account set, on both servers: accounts with sub-items and sections,
// posted vouchers with their balance rows and openings, a summary, printed-page records, voucher
// kinds whose account lists name the accounts, templates and the codes of two sibling modules. And
// what every step is checked against: a dump of every table in key order, and the balances and
// summaries recomputed from the journal and the openings.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "accounts/Itemedits.h"
#include "module/codescreens/ChartFixture.h"

namespace codechange {

class BooksTest : public acc2::ChartTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A posted voucher line (month 1, RMB), its voucher numbered per kind; `credit` false: debit.
  void Line(int vouNo, const char* item, const char* sub, const char* sec, const char* amount, bool credit);
  // The balance rows of the journal and of the openings, and the summary of the month's vouchers.
  void PostBalances(const std::map<std::vector<AnsiString>, ::Currency>& openings);

  TItemEdit* Launch();
  void Select(const char* account);
  void ShowPage(TTabSheet* page);
  // The dialog's answer: the new code typed, OK pressed (and OK must be enabled).
  void AnswerNewCode(const char* code);
  void ChangeAccount(const char* oldCode, const char* newCode);
  void ChangeEntry(const char* account, TTabSheet* page, const char* oldCode, const char* newCode, bool merge);

  // Every table, rows in the order of all their columns, one text.
  std::string Dump();
  // Balances, summaries and vouchers agree with the journal and openings; nothing names `gone`
  // (account, or account and sub-item or section code).
  void ExpectBooksAgree();
  int Rows(const AnsiString& sql, const std::vector<Variant>& params = {}) { return Count(sql, params); }
  std::vector<AnsiString> Column(const AnsiString& sql, const std::vector<Variant>& params = {});

  TItemEdit* screen = nullptr;
  // The openings per account, moved along by the tests when an account changes its code.
  std::map<AnsiString, ::Currency> openingTotals;
};

}  // namespace codechange
