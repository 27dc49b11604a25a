#pragma once
// Books of every ledger kind over three months of 2008, posted as the system posts them (openings
// into month 0, each voucher balanced by a line on the capital account 4001), with the list of
// what was posted so that a test can recompute any balance by plain arithmetic.
#include <functional>
#include <vector>

#include "books/Zeldetailopens.h"
#include "module/books/BooksFixture.h"

namespace bookstest {

struct PostedLine {
  int Month;  // 0: the opening
  AnsiString Item, Sub, Sec, Curr;
  Currency Amount, Quantity;
};

class BalanceBooks : public BooksTest {
 protected:
  void BuildBooks();
  void Open(const char* item, const char* amount, const char* quantity = "0", const char* sub = "",
            const char* sec = "", const char* curr = "RMB");
  // One voucher: the line and its counterpart on 4001.
  void Voucher(int month, const char* item, const char* amount, const char* quantity = "0", const char* sub = "",
               const char* sec = "", const char* curr = "RMB");

  using Match = std::function<bool(const PostedLine&)>;
  static Match OfItem(const char* item) {
    AnsiString code(item);
    return [code](const PostedLine& l) { return l.Item == code; };
  }
  // The balance at the end of `month` (0: the opening) of the lines that match.
  Currency BalanceAt(const Match& match, int month, bool quantity = false) const;
  // Debit (positive) or credit (negated negative) turnover of months first..last.
  Currency Turnover(const Match& match, int first, int last, bool credit, bool quantity = false) const;
  int LinesIn(const Match& match, int first, int last) const;

  // Answers the next dialog: year 2008, the account, months and codes ("" leaves a box as it is).
  void AnswerDialog(const char* item, int first, int last, const char* sub = "", const char* sec = "",
                    const char* curr = "", std::function<void(TZELDetailOpen*)> more = nullptr);
  static void Choose(TComboBoxEx* box, const AnsiString& code);

  std::vector<PostedLine> Posted;
  int NextVoucher[13] = {};
};

}  // namespace bookstest
