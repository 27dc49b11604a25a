/*
 * Reads the rows of QM_A_BALANCE, rebuilds what each should hold from its own opening and the
 * journal lines of QM_A_BOOKS, and reports differences as non-fatal test failures. Both sides are
 * maps under the same key. The expected side is seeded from the stored openings, so a balance row
 * without lines is compared too, while a line without a row leaves a key that only the expected
 * side has.
 */
#include "support/db/BalanceCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <tuple>

namespace zeltest {

namespace {

using Key = std::tuple<int, int, AnsiString, AnsiString, AnsiString, AnsiString>;  // Inc, year, codes

// Index 0 is the opening, 1 to 12 the months. DBAmt[0] and DBQty[0] keep their initial value on
// both sides, because the table is not asked for such columns and only lines with IsMonth > 0 are
// read.
struct Balance {
  std::array<Currency, 13> Amt{}, Qty{}, DBAmt{}, DBQty{};
  int RecCount = 0;
  bool operator==(const Balance&) const = default;
};

std::string Text(const Key& k) {
  return std::to_string(std::get<0>(k)) + "/" + std::to_string(std::get<1>(k)) + " " + std::string(std::get<2>(k)) +
         "." + std::string(std::get<3>(k)) + "." + std::string(std::get<4>(k)) + " " + std::string(std::get<5>(k));
}

// The final comparison is made on this text, so a field left out here would no longer be checked.
std::string Text(const Balance& b) {
  std::string out = "RecCount=" + std::to_string(b.RecCount);
  for (int m = 0; m <= 12; ++m)
    out += " [" + std::to_string(m) + "] " + std::string(b.Amt[m].ToString()) + " " + std::string(b.Qty[m].ToString()) +
           " " + std::string(b.DBAmt[m].ToString()) + " " + std::string(b.DBQty[m].ToString());
  return out;
}

// Both queries start with this list, which fixes positions 0 to 5 for KeyOf.
const char* const Codes = "Inc, IsYear, Item, COALESCE(Sub_Id, ''), COALESCE(Sec_Id, ''), Curr_Id";

Key KeyOf(const std::vector<Variant>& row) {
  return Key{row[0].AsInteger(), row[1].AsInteger(), row[2].AsString(),
             row[3].AsString(),  row[4].AsString(),  row[5].AsString()};
}

}  // namespace

void ExpectBalancesAgreeWithJournal(const SqlRunner& sql) {
  // The order here must match the reads below: RecCount is at 6, Amt_0 and Qty_0 at 7 and 8, then
  // four columns a month from 9.
  AnsiString columns = "RecCount";
  for (int m = 0; m <= 12; ++m) {
    columns += ", Amt_" + IntToStr(m) + ", Qty_" + IntToStr(m);
    if (m > 0) columns += ", DBAmt_" + IntToStr(m) + ", DBQty_" + IntToStr(m);
  }
  std::map<Key, Balance> stored, expected;
  for (const auto& row : sql(AnsiString("SELECT ") + Codes + ", " + columns + " FROM QM_A_BALANCE").Rows) {
    Key key = KeyOf(row);
    Balance b;
    b.RecCount = row[6].AsInteger();
    size_t c = 7;
    for (int m = 0; m <= 12; ++m) {
      b.Amt[m] = row[c++].AsCurrency();
      b.Qty[m] = row[c++].AsCurrency();
      if (m > 0) {
        b.DBAmt[m] = row[c++].AsCurrency();
        b.DBQty[m] = row[c++].AsCurrency();
      }
    }
    EXPECT_TRUE(stored.emplace(key, b).second) << "two balance rows for " << Text(key);
    Balance& opening = expected[key];
    opening.Amt.fill(b.Amt[0]);
    opening.Qty.fill(b.Qty[0]);
  }
  // Stored lines carry their side's sign: a credit line's amount and quantity are negative.
  for (const auto& line : sql(AnsiString("SELECT ") + Codes +
                              ", IsMonth, Credit, Quantity, Amount FROM QM_A_BOOKS WHERE Keeped <> 0 AND IsMonth > 0")
                              .Rows) {
    Balance& b = expected[KeyOf(line)];
    const int month = line[6].AsInteger();
    const bool credit = line[7].AsInteger() != 0;
    const Currency quantity = line[8].AsCurrency(), amount = line[9].AsCurrency();
    // Balances run on while debits belong to one month. With an opening of 100, a debit of 50 in
    // month 3 makes Amt[3] to Amt[12] 150 and sets DBAmt[3] alone to 50.
    for (int m = month; m <= 12; ++m) {
      b.Amt[m] += amount;
      b.Qty[m] += quantity;
    }
    if (!credit) {
      b.DBAmt[month] += amount;
      b.DBQty[month] += quantity;
    }
    b.RecCount += 1;
  }
  for (const auto& [key, want] : expected) {
    auto it = stored.find(key);
    if (it == stored.end()) {
      ADD_FAILURE() << "posted lines without a balance row: " << Text(key);
      continue;
    }
    EXPECT_EQ(Text(it->second), Text(want)) << Text(key);
  }
}

}  // namespace zeltest
