// The book value reader against the fixture's books: every data type, limit, data name and sign,
// over one set and a list of sets, recomputed here from the openings and the posted lines alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "ado/ConnectionPool.h"
#include "hostdata/Readmodulevalues.h"
#include "hostdata/Reportinterfaces.h"
#include "module/hostdata/BookFixture.h"
#include "vcl/Application.h"

namespace hostdatatest {
namespace {

// A sub-item or section code of a definition stands for all codes it begins when it is a class
// entry of set 1 or no entry at all.
bool ByPrefix(const std::vector<TCodeEntry>& entries, const AnsiString& item, const AnsiString& code) {
  for (const TCodeEntry& e : entries)
    if (item == e.Item && code == e.Id) return e.IsClass;
  return true;
}

bool CodeMatches(const AnsiString& stored, const AnsiString& wanted, bool prefix) {
  if (wanted.IsEmpty() || wanted == "*") return true;
  return prefix ? stored.compare(0, wanted.size(), wanted) == 0 : stored == wanted;
}

struct TCell {
  AnsiString Definition;
  int First;
  int Last;
  std::vector<int> Incs;
  AnsiString Counters;
};

struct TRowKey {
  int Inc;
  AnsiString Item, Sub, Sec, Curr;
  auto operator<=>(const TRowKey&) const = default;
};

bool InCode(const hostdata::TDataDefinition& d, const AnsiString& item, const AnsiString& sub, const AnsiString& sec,
            const AnsiString& curr) {
  return item == d.Code.Item && CodeMatches(sub, d.Code.Sub_Id, ByPrefix(SubItems, d.Code.Item, d.Code.Sub_Id)) &&
         CodeMatches(sec, d.Code.Sec_Id, ByPrefix(Sections, d.Code.Item, d.Code.Sec_Id)) &&
         CodeMatches(curr, d.Code.Curr_Id, false);
}

// The signed amount (or quantity, on the side of the amount) a line adds to its balance row.
Currency Signed(const TBookLine& l, int dataName) {
  Currency v = dataName == 0 ? l.Amount : l.Quantity;
  return l.Credit ? -v : v;
}

// The value of one balance row for a data type, from the row's opening and posted lines.
Currency RowValue(int dataType, int dataName, int f, int l, Currency opening,
                  const std::vector<const TBookLine*>& lines) {
  auto sum = [&](auto take) {
    Currency s;
    for (const TBookLine* line : lines)
      if (take(*line)) s += Signed(*line, dataName);
    return s;
  };
  bool range = f != 0 && l != 0 && f <= l;
  switch (dataType) {
    case 0: return opening + sum([&](const TBookLine& x) { return x.Month <= l; });
    case 1: return range ? sum([&](const TBookLine& x) { return x.Month >= f && x.Month <= l; }) : Currency();
    case 2:
      return range ? sum([&](const TBookLine& x) { return !x.Credit && x.Month >= f && x.Month <= l; }) : Currency();
    case 3:
      return range ? sum([&](const TBookLine& x) { return x.Credit && x.Month >= f && x.Month <= l; }) : Currency();
    case 4: return opening + sum([&](const TBookLine& x) { return x.Month < l; });
    case 5: return l ? sum([&](const TBookLine& x) { return x.Month == l; }) : Currency();
    case 6: return l ? sum([&](const TBookLine& x) { return !x.Credit && x.Month == l; }) : Currency();
    case 7: return l ? sum([&](const TBookLine& x) { return x.Credit && x.Month == l; }) : Currency();
    case 8: return opening;
  }
  return Currency();
}

// The flow statistics: posted lines on the account in the months whose voucher has a line on a
// counter account in the same months; amounts signed, quantities as entered.
Currency FlowValue(const TCell& cell, const hostdata::TDataDefinition& d) {
  std::set<AnsiString> counters;
  AnsiString item;
  for (char ch : cell.Counters + ";") {
    if (ch == ';' || ch == ',') {
      if (!item.IsEmpty()) counters.insert(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  int f = cell.First, l = cell.Last;
  if (counters.empty() || l == 0 || l < f) return Currency();
  auto inMonths = [&](const TBookLine& x) { return l > f ? x.Month >= f && x.Month <= l : x.Month == l; };
  Currency s;
  for (const TBookLine& x : BookLines) {
    if (!x.Posted || !inMonths(x) || std::find(cell.Incs.begin(), cell.Incs.end(), x.Inc) == cell.Incs.end()) continue;
    if (!InCode(d, x.Item, x.Sub, x.Sec, x.Curr)) continue;
    if ((d.Limit == 1 && x.Credit) || (d.Limit == 2 && !x.Credit)) continue;
    bool countered = false;
    for (const TBookLine& y : BookLines)
      countered = countered || (y.Inc == x.Inc && y.Month == x.Month && std::string(y.Vou) == x.Vou && y.No == x.No &&
                                counters.count(y.Item) && inMonths(y));
    if (!countered) continue;
    s += d.DataName == 0 ? (x.Credit ? -x.Amount : x.Amount) : x.Quantity;
  }
  return s;
}

Currency Expected(const TCell& cell) {
  hostdata::TDataDefinition d = hostdata::ReadDataDefinition(cell.Definition);
  Currency value;
  if (d.DataType == 9) {
    value = FlowValue(cell, d);
  } else {
    std::map<TRowKey, std::pair<Currency, std::vector<const TBookLine*>>> rows;
    auto wanted = [&](int inc, int year, const AnsiString& item, const AnsiString& sub, const AnsiString& sec,
                      const AnsiString& curr) {
      return year == Year && std::find(cell.Incs.begin(), cell.Incs.end(), inc) != cell.Incs.end() &&
             InCode(d, item, sub, sec, curr);
    };
    for (const TOpening& o : Openings)
      if (wanted(o.Inc, o.Year, o.Item, o.Sub, o.Sec, o.Curr))
        rows[{o.Inc, o.Item, o.Sub, o.Sec, o.Curr}].first += d.DataName == 0         ? o.Amount
                                                             : o.Amount < Currency() ? -o.Quantity
                                                                                     : o.Quantity;
    for (const TBookLine& l : BookLines)
      if (l.Posted && wanted(l.Inc, Year, l.Item, l.Sub, l.Sec, l.Curr))
        rows[{l.Inc, l.Item, l.Sub, l.Sec, l.Curr}].second.push_back(&l);
    for (const auto& [key, row] : rows) {
      Currency v = RowValue(d.DataType, d.DataName, cell.First, cell.Last, row.first, row.second);
      if ((d.Limit == 1 && v <= Currency()) || (d.Limit == 2 && v >= Currency())) continue;
      value += v;
    }
  }
  return d.Symbol ? -value : value;
}

class ReadModuleValueTest : public BookHostTest {
 protected:
  Currency Read(const TCell& cell, int incMode) {
    double scaled = ReadModuleValue(form, Year, cell.First, cell.Last, cell.Definition, cell.Counters, incMode);
    EXPECT_EQ(scaled, std::round(scaled));
    return Currency::FromScaled(static_cast<int64_t>(scaled));
  }
};

// Every data code (type, limit, name, sign) on codes that exercise sub-items, sections, classes,
// codes not in the chart, "*", currencies, quantities and accounts with rows of both signs.
TEST_P(ReadModuleValueTest, EveryDataCodeEqualsTheRecomputationFromTheLines) {
  const char* codes[] = {"1001",      "1002...USD", "1122", "1122.01", "1122.0102.0302",
                         "1122.*.03", "1122.0.04",  "1405", "2202",    "6001"};
  const std::pair<int, int> ranges[] = {{2, 2}, {0, 2}, {3, 1}, {2, 0}};
  for (const char* code : codes) {
    for (int dataCode = 0; dataCode < 120; ++dataCode) {
      TCell cell{IntToStr(dataCode) + "," + code, 1, 3, {1}, "6001;2202"};
      ASSERT_EQ(Read(cell, 0), Expected(cell)) << cell.Definition << " months 1-3";
    }
    // The other ranges of months for each type and limit, home amounts and quantities in turn;
    // name and sign do not depend on the months.
    for (auto [f, l] : ranges)
      for (int type = 0; type < 10; ++type)
        for (int limit = 0; limit < 3; ++limit) {
          int dataCode = 2 * limit + 6 * (type % 2) + 12 * type;
          TCell cell{IntToStr(dataCode) + "," + code, f, l, {1}, "6001;2202"};
          ASSERT_EQ(Read(cell, 0), Expected(cell)) << cell.Definition << " months " << f << "-" << l;
        }
  }
  EXPECT_TRUE(host->Errors.empty());
}

// Figures worked out by hand, so the recomputation itself is checked too.
TEST_P(ReadModuleValueTest, HandWorkedFigures) {
  struct {
    const char* Definitions;
    int First, Last;
    const char* Counters;
    int IncMode;
    const char* Value;
  } cases[] = {
      {"0,1001", 1, 3, "", 0, "5300.25"},             // 5000.01 + 500.25 - 600.01 + 400
      {"96,1001", 1, 3, "", 0, "5000.01"},            // opening only; 2007 not counted
      {"0,1122.01", 0, 0, "", 0, "899.5"},            // class 01: the openings of 0101 and 0102
      {"2,1122", 1, 3, "", 0, "2850"},                // debit rows only: 1800 and 1050
      {"4,1122", 1, 3, "", 0, "-800.75"},             // the credit row only
      {"5,1122", 1, 3, "", 0, "800.75"},              // the same, subtracted
      {"6,1002...USD", 1, 3, "", 0, "10956.2"},       // foreign: 10000 + 1000 - 43.8
      {"60,1405", 3, 3, "", 0, "-60"},                // net turnover of March
      {"36,1122.0101", 1, 3, "", 0, "-400"},          // credit turnover, negative
      {"108,1001", 1, 3, "1122", 0, "900.25"},        // flow: vouchers 1.01.2 and 3.01.2
      {"108,1001", 1, 3, "6001;2202", 0, "-600.01"},  // only 3.01.1 has a line on 2202
      {"0,1001\n1,6001", 1, 3, "", 0, "13340.25"},    // 5300.25 + 8040; voucher 3.02.1 unposted
      {"0,1001", 1, 3, "", 2, "6250.75"},             // both sets: 5300.25 + 950.5
      {"", 1, 3, "", 0, "0"},
      {"0,9999", 1, 3, "", 0, "0"},
  };
  for (const auto& c : cases) {
    host->Script.IncList = "1,2";
    double scaled = ReadModuleValue(form, Year, c.First, c.Last, c.Definitions, c.Counters, c.IncMode);
    EXPECT_EQ(Currency::FromScaled(static_cast<int64_t>(scaled)), Currency::Parse(c.Value)) << c.Definitions;
  }
  EXPECT_TRUE(host->Errors.empty());
}

// A list of sets: balances of all of them, flows set by set, the class look-up in the current set.
TEST_P(ReadModuleValueTest, ListsOfAccountSetsAgreeWithTheRecomputation) {
  host->Script.IncList = " 2 , 1 ";
  for (const char* code : {"1001", "1122.0101", "1122.01.03", "6001"})
    for (int dataCode : {0, 13, 24, 37, 48, 61, 72, 85, 96, 108, 110, 113})
      for (auto [f, l] : {std::pair{1, 2}, std::pair{2, 2}}) {
        TCell cell{IntToStr(dataCode) + "," + code, f, l, {1, 2}, "1001,6001"};
        EXPECT_EQ(Read(cell, 2), Expected(cell)) << cell.Definition << " months " << f << "-" << l;
      }
  EXPECT_TRUE(host->Errors.empty());
}

// Lines the value reader must survive: the Part's result, never SQL changed by a code.
TEST_P(ReadModuleValueTest, OddLinesGiveThePartsResultAndNeverReachSqlAsText) {
  struct {
    const char* Definition;
    const char* Value;
  } cases[] = {
      {"1001", "5300.25"},               // no comma: data code 0
      {"121,1001", "-5300.25"},          // modulo 120: code 1, subtracted
      {"-1,1001", "5300.25"},            // a negative code counts as 0
      {"x1,1001", "5300.25"},            // so does one that is no number
      {"0,1001...RMB.more", "5300.25"},  // a fifth part is ignored
      {"0,1001' OR '1'='1", "0"},        // a quote is part of the code
      {"0,1122.01%", "0"},               // "%" is a character, not a wildcard
      {"0,1122.0_01", "0"},              // "_" likewise
      {"0,1122.0", "2049.25"},           // a code not in the chart is a prefix: 0101, 0102, 02
      {",1001", "5300.25"},
      {"", "0"},
  };
  for (const auto& c : cases) {
    double scaled = ReadModuleValue(form, Year, 1, 3, c.Definition, "", 0);
    EXPECT_EQ(Currency::FromScaled(static_cast<int64_t>(scaled)), Currency::Parse(c.Value)) << c.Definition;
  }
  EXPECT_TRUE(host->Errors.empty());
  for (const zeltest::StatementCall& s : host->Statements) {
    EXPECT_EQ(s.Statement.find("OR '1'"), AnsiString::npos) << s.Statement;
    EXPECT_EQ(s.Statement.find("01%"), AnsiString::npos) << s.Statement;
  }
  // A year without balances, and an account set that does not exist, read as 0 without a complaint.
  EXPECT_EQ(ReadModuleValue(form, 1999, 1, 3, "0,1001", "", 0), 0.0);
  host->Script.IncList = "7";
  EXPECT_EQ(ReadModuleValue(form, Year, 1, 3, "0,1001\n108,1001", "1122", 2), 0.0);
  EXPECT_TRUE(host->Errors.empty());
}

// A cell that cannot be read whole is worth 0, and the host hears why.
TEST_P(ReadModuleValueTest, AFailedReadGivesZeroAndTellsTheHost) {
  auto readWithError = [&](int f, int l, const char* definitions, const char* counters, int incMode) {
    host->Errors.clear();
    double v = ReadModuleValue(form, Year, f, l, definitions, counters, incMode);
    EXPECT_EQ(host->Errors.size(), 1u) << definitions;
    return std::make_pair(v, host->Errors.empty() ? AnsiString() : host->Errors.back().Message);
  };
  for (auto [f, l] : {std::pair{0, 13}, std::pair{-1, 3}, std::pair{13, 12}}) {
    auto [v, message] = readWithError(f, l, "0,1001", "", 0);
    EXPECT_EQ(v, 0.0);
    EXPECT_NE(message.find("月份"), AnsiString::npos) << message;
  }
  for (const char* list : {"1,x", "1;2", "", "1,-2"}) {
    host->Script.IncList = list;
    auto [v, message] = readWithError(1, 3, "0,1001", "", 2);
    EXPECT_EQ(v, 0.0) << list;
    EXPECT_NE(message.find("帐套"), AnsiString::npos) << message;
  }
  // The second line's statement fails: the first line's 5300.25 does not stand as the value.
  host->Script.FailStatement = [](const AnsiString& sql) { return sql.find("SUM(Amount)") != AnsiString::npos; };
  auto [v, message] = readWithError(1, 3, "0,1001\n108,1001", "1122", 0);
  EXPECT_EQ(v, 0.0);
  EXPECT_NE(message.find("第 2 行"), AnsiString::npos) << message;
  EXPECT_NE(message.find("108,1001"), AnsiString::npos) << message;

  // A class look-up that fails keeps the code as an exact condition: sub-item 01 itself has no
  // rows, where as a class it would take in 0101 and 0102.
  host->Errors.clear();
  host->Script.FailStatement = [](const AnsiString& sql) { return sql.find("QM_A_SUBITEM") != AnsiString::npos; };
  EXPECT_EQ(ReadModuleValue(form, Year, 0, 0, "0,1122.01", "", 0), 0.0);
  EXPECT_EQ(ReadModuleValue(form, Year, 0, 0, "0,1122.02", "", 0), 8000000.0);
  EXPECT_TRUE(host->Errors.empty());
}

// The cells the host reads one after another share one connection of the pool; it goes back when
// the host's message loop turns or the host form goes, and a read after that takes one again.
TEST_P(ReadModuleValueTest, CellsReadInOneGoShareOneConnection) {
  const double value = ReadModuleValue(form, Year, 1, 3, "0,1001\n108,1001", "1122", 0);
  Application->ProcessMessages();
  const size_t idle = adodriver::IdleConnections();
  ASSERT_GT(idle, 0u) << "the first read's connection went back";
  for (int cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(ReadModuleValue(form, Year, 1, 3, "0,1001\n108,1001", "1122", 0), value);
    EXPECT_EQ(adodriver::IdleConnections(), idle - 1) << "one connection held for the cells, cell " << cell;
  }
  Application->ProcessMessages();
  EXPECT_EQ(adodriver::IdleConnections(), idle);

  EXPECT_EQ(ReadModuleValue(form, Year, 1, 3, "0,1001", "", 0), 53002500.0);
  TUserForm* other = host->NewHostForm();
  EXPECT_EQ(ReadModuleValue(other, Year, 1, 3, "0,1001", "", 0), 53002500.0);
  EXPECT_EQ(adodriver::IdleConnections(), idle - 1) << "the first form's connection went back for the other's";
  delete other;
  EXPECT_EQ(adodriver::IdleConnections(), idle) << "the form's connection goes with it";
  EXPECT_TRUE(host->Errors.empty());
}

ZEL_INSTANTIATE_BOTH_SERVERS(ReadModuleValueTest);

}  // namespace
}  // namespace hostdatatest
