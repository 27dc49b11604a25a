#pragma once
// Books to read values from, on both servers: two account sets with openings, three months of
// posted vouchers (one voucher left unposted), sub-items and sections with class entries, a
// foreign-currency account with its foreign amounts, a stock account with quantities, and a
// year before. The balances are made by the module's balance poster from the openings and the
// posted lines, so a value read back is checked against arithmetic on the lines themselves.
#include <memory>
#include <vector>

#include "module/vouchers/MoneyPrint.h"
#include "rtl/Currency.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace hostdatatest {

struct TOpening {
  int Inc;
  int Year;
  const char* Item;
  const char* Sub;
  const char* Sec;
  const char* Curr;
  Currency Amount;    // signed: debit positive
  Currency Quantity;  // on the side of the amount
};

struct TBookLine {
  int Inc;
  int Month;
  const char* Vou;  // kind
  int No;
  const char* Item;
  const char* Sub;
  const char* Sec;
  const char* Curr;
  bool Credit;
  Currency Amount;  // as entered, not signed
  Currency Quantity;
  bool Posted;
};

// The fixture's chart: the sub-items and sections of set 1 with their class flags.
struct TCodeEntry {
  const char* Item;
  const char* Id;
  bool IsClass;
};

extern const std::vector<TOpening> Openings;
extern const std::vector<TBookLine> BookLines;
extern const std::vector<TCodeEntry> SubItems;
extern const std::vector<TCodeEntry> Sections;

constexpr int Year = 2008;

// The chart, the kinds, the openings and the lines; the lines posted into the balances.
void FillBooks(zeltest::TestHost& host);

class BookHostTest : public zeltest::BothServers {
 protected:
  void SetUp() override;
  void TearDown() override { host.reset(); }
  std::unique_ptr<zeltest::TestHost> host;
  TUserForm* form = nullptr;
};

}  // namespace hostdatatest
