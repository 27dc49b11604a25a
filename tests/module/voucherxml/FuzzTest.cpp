// Random mutations of real documents fed to the import: whatever the bytes, the result is 0 with
// one reason reported, or a stored voucher that balances, and nothing crashes (the sanitizer build
// runs this for a minute: ZEL_FUZZ_SECONDS=60). The amount parser is checked on the way: a text it
// takes prints back as a text that parses to the same value. ZEL_FUZZ_SEED repeats a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "module/voucherxml/XmlFixture.h"

namespace vxtest {
namespace {

// A class of its own gives the fuzz test its own suite name, so it can be instantiated for one
// server while the other suites run on both.
class XmlFuzz : public VoucherXmlTest {};

// Files are read whole and in binary, so that GB2312 bytes and line ends reach the mutator
// unchanged. Seeds are picked by index: a repeated run needs the same files in the same order.
std::vector<std::string> Corpus() {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(ZEL_VOUCHERXML_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// Values at the edges of what the import reads: the largest and smallest amounts of a 64-bit
// integer with four decimals, one past a 32-bit integer, too many decimals, full-width digits,
// broken UTF-8 sequences, and markup that opens or closes elements in the wrong place.
const char* const Tokens[] = {
    "",
    "-",
    "+",
    ".",
    "0",
    "-1",
    "1",
    "2",
    "13",
    "31",
    "1e309",
    "NaN",
    "99999999999999999999",
    "922337203685477.5807",
    "-922337203685477.5808",
    "0.00005",
    "2147483648",
    "１２",
    " 7 ",
    "<",
    ">",
    "&",
    "&amp;",
    "&#0;",
    "&#x20000;",
    "]]>",
    "<![CDATA[5]]>",
    "<!--x-->",
    "<?pi x?>",
    "\xff",
    "\xc0\x80",
    "\xe2\x82",
    "'",
    "\"",
    "%",
    "*",
    "....",
    "<!DOCTYPE a [<!ENTITY e 'x'>]>",
    "<R><Item>1001</Item><Amount>1</Amount></R>",
    "<Records>",
    "</Records>",
    "<Year>",
    "</Year>",
    "<Amount>",
    "</Amount>",
    "<Item>1002...USD</Item>",
    "<Quantity>-3</Quantity>",
    "<Symbol>1</Symbol>",
    "<Code>02</Code>",
    "<Month>5</Month>",
    "<Day>0</Day>",
};

std::string Mutate(std::string s, std::mt19937& rng) {
  // Gives 0 to n - 1. For n = 0 the upper bound n - 1 would wrap to the largest size_t, so 0 is
  // returned without a draw.
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int steps = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < steps; ++i) {
    // The end of the string is a valid position too, for inserting as well as for erasing nothing.
    size_t at = pick(s.size() + 1);
    switch (pick(6)) {
      case 0:
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1: s.insert(at, 1, static_cast<char>(pick(256))); break;
      // Removes up to 15 bytes; erase and substr both stop at the end of the string, so the
      // lengths need no check.
      case 2: s.erase(at, pick(16)); break;
      case 3: s.insert(at, s.substr(pick(s.size() + 1), pick(64))); break;
      case 4: s.insert(at, Tokens[pick(std::size(Tokens))]); break;
      default: {
        // A number in an element's text becomes another token.
        size_t open = s.find('>', at);
        // A failed search is passed on as npos. In <Day>20</Day> with at inside the tag name, open
        // is 4 and close is 7, so the two characters from 5 are replaced; between two adjoining
        // tags the length is 0 and the token is simply inserted.
        size_t close = open == std::string::npos ? open : s.find('<', open);
        if (close != std::string::npos) s.replace(open + 1, close - open - 1, Tokens[pick(std::size(Tokens))]);
      }
    }
  }
  return s;
}

// The text between the first <Amount> and </Amount>, if any.
std::string AmountText(const std::string& s) {
  size_t a = s.find("<Amount>");
  size_t b = a == std::string::npos ? a : s.find("</Amount>", a);
  // 8 is the length of <Amount>. Without a closing tag the result is empty.
  return b == std::string::npos ? std::string() : s.substr(a + 8, b - a - 8);
}

TEST_P(XmlFuzz, MutatedDocumentsStoreBalancedVouchersOrNothing) {
  const std::vector<std::string> seeds = Corpus();
  ASSERT_FALSE(seeds.empty());
  const char* secondsText = std::getenv("ZEL_FUZZ_SECONDS");
  const double seconds = secondsText ? std::atof(secondsText) : 0;
  // With a time given the clock ends the loop; otherwise 1000 documents are run and the clock is
  // not asked. A text that atof cannot read counts as 0 and so gives the 1000.
  const int iterations = seconds > 0 ? INT32_MAX : 1000;
  const char* seedText = std::getenv("ZEL_FUZZ_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
  SCOPED_TRACE("ZEL_FUZZ_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);

  int runs = 0, stored = 0;
  for (; runs < iterations && (seconds <= 0 || std::chrono::steady_clock::now() < end); ++runs) {
    std::string text = Mutate(seeds[rng() % seeds.size()], rng);

    Currency amount;
    if (Currency::TryParse(AmountText(text), amount)) {
      Currency again;
      ASSERT_TRUE(Currency::TryParse(amount.ToString(), again)) << AmountText(text);
      ASSERT_EQ(again, amount) << AmountText(text);
    }

    // Errors pile up in the host, so they are cleared for the count below to belong to this
    // document.
    host->Errors.clear();
    auto doc = Document(text);
    int number = Import(1, doc.get());
    ASSERT_FALSE(doc->Active());
    if (number == 0) {
      ASSERT_EQ(host->Errors.size(), 1u) << text;
      continue;
    }
    ++stored;
    ASSERT_TRUE(host->Errors.empty()) << text;
    // A mutation may have changed the month or the kind, so the number alone can fit several
    // vouchers, some from earlier rounds. The lines are grouped by month and kind, and one group
    // with at least two lines and sum zero is enough. Credits are stored negative, which is why a
    // balanced voucher sums to zero.
    auto sums = host->Sql(
                        "SELECT COUNT(*), SUM(Amount) FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_No = ? AND IsYear = 2008 "
                        "AND Keeped = 0 GROUP BY IsMonth, Vou_Id HAVING COUNT(*) > 0",
                        {Variant(number)})
                    .Rows;
    ASSERT_FALSE(sums.empty()) << text;
    bool balanced = false;
    for (const auto& row : sums) balanced = balanced || (row[0].AsInteger() >= 2 && row[1].AsCurrency().IsZero());
    ASSERT_TRUE(balanced) << text;
  }
  std::cout << "[ fuzz ] " << runs << " documents, " << stored << " stored, seed " << seed << "\n";
}

INSTANTIATE_TEST_SUITE_P(SQLite, XmlFuzz, ::testing::Values(zeltest::Server::SQLite), zeltest::ServerParamName);

}  // namespace
}  // namespace vxtest
