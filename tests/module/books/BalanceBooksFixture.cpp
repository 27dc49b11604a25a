/*
 * Fills the books for 2008 and mirrors the postings in a list, so that expected figures come from
 * plain sums instead of the queries under test. Open and Voucher write to both the books and
 * Posted, while BalanceAt, Turnover and LinesIn read Posted alone. A row written straight to the
 * books is therefore unknown to the expected figures. AnswerDialog works separately: it queues a
 * reply that runs later, when a dialog appears.
 */
#include "module/books/BalanceBooksFixture.h"

namespace bookstest {

void BalanceBooks::BuildBooks() {
  AddAccount("1001", "库存现金", 0);
  AddAccount("1002", "银行存款", 1);
  AddAccount("1122", "应收账款", 0, true);
  AddAccount("1405", "库存商品", 3, true);
  AddAccount("4001", "实收资本", 0);
  AddAccount("6602", "管理费用", 0, true, true);
  AddSubItem("1122", "C01", "甲公司");
  AddSubItem("1122", "C02", "乙公司");
  AddSubItem("1122", "C11", "丙公司");
  // The class row has no postings of its own. Its code is a prefix of C01 and C02 but not of C11,
  // so narrowing to C0 must leave C11 out.
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (1, '1122', 'C0', '老客户', 1)");
  AddSubItem("1405", "G1", "钢材", 0, "吨");
  AddSubItem("1405", "G2", "木材", 0, "方");
  AddSubItem("6602", "P1", "项目一");
  AddSubItem("6602", "P2", "项目二");
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (1, '6602', 'P', '项目', 1)");
  AddSection("6602", "D1", "行政部");
  AddSection("6602", "D2", "销售部");

  Open("1001", "5000.00");
  Open("1002", "10000.00");
  // For a USD line the amount is in home currency and the quantity is the foreign amount: 6830.00
  // / 1000 = 6.83. The later USD vouchers on 1002 keep that rate.
  Open("1002", "6830.00", "1000", "", "", "USD");
  Open("1122", "1000.00", "0", "C01");
  Open("1122", "-200.00", "0", "C02");
  Open("1122", "50.00", "0", "C11");
  Open("1405", "3000.00", "10", "G1");

  Voucher(1, "1001", "1200.50");
  Voucher(1, "1001", "-300.25");
  Voucher(1, "1002", "683.00", "100", "", "", "USD");
  Voucher(1, "1122", "500.00", "0", "C01");
  Voucher(1, "1122", "300.00", "0", "C02");
  Voucher(1, "1405", "600.00", "2", "G1");
  Voucher(1, "6602", "100.00", "0", "P1", "D1");
  // Same project and section as the line before but in USD, so a total that ignores currency must
  // merge them: 100 + 40 = 140.
  Voucher(1, "6602", "40.00", "0", "P1", "D1", "USD");
  Voucher(1, "6602", "60.10", "0", "P2", "D2");
  Voucher(2, "1001", "-800.10");
  Voucher(2, "1002", "-341.50", "-50", "", "", "USD");
  Voucher(2, "1122", "-700.00", "0", "C01");
  Voucher(2, "1405", "300.00", "1", "G2");
  Voucher(2, "6602", "25.50", "0", "P1", "D2");
  Voucher(3, "1001", "99.99");
  Voucher(3, "1002", "2000.00");
  Voucher(3, "1122", "10.00", "0", "C11");
  Voucher(3, "1405", "-900.00", "-3", "G1");
  Voucher(3, "6602", "-10.00", "0", "P2", "D1");
}

void BalanceBooks::Open(const char* item, const char* amount, const char* quantity, const char* sub, const char* sec,
                        const char* curr) {
  Opening(item, amount, quantity, sub, sec, curr);
  Posted.push_back({0, item, sub, sec, curr, Currency::Parse(amount), Currency::Parse(quantity)});
  AnsiString text(amount);
  // The sign is flipped in the text, "-200.00" to "200.00" and "5000.00" to "-5000.00". AnsiString
  // counts from 1, so the amount must not be empty.
  AnsiString negated = text[1] == '-' ? text.SubString(2, text.Length()) : "-" + text;
  Opening("4001", negated.c_str());
  Currency contra = -Currency::Parse(amount);
  Posted.push_back({0, "4001", "", "", "RMB", contra, Currency()});
}

void BalanceBooks::Voucher(int month, const char* item, const char* amount, const char* quantity, const char* sub,
                           const char* sec, const char* curr) {
  // Numbers start at 1 in each month; the array has 13 slots, so month must stay within 0 to 12.
  int number = ++NextVoucher[month];
  // The day stays within 1 to 28, valid in February too: voucher 1 falls on day 2, voucher 28 on
  // day 1.
  Entry line{
      month, 1 + number % 28, number, 1, item, sub, sec, curr, Currency::Parse(amount), Currency::Parse(quantity)};
  Post(line);
  Posted.push_back({month, item, sub, sec, curr, line.Amount, line.Quantity});
  Entry contra{month, line.Day, number, 2, "4001", "", "", "RMB", -line.Amount, Currency()};
  Post(contra);
  Posted.push_back({month, "4001", "", "", "RMB", contra.Amount, Currency()});
}

Currency BalanceBooks::BalanceAt(const Match& match, int month, bool quantity) const {
  Currency sum;
  // Months after the last posting carry the balance on. Account 1001 at month 1 gives 5000 +
  // 1200.50 - 300.25 = 5900.25.
  for (const PostedLine& l : Posted)
    if (l.Month <= month && match(l)) sum += quantity ? l.Quantity : l.Amount;
  return sum;
}

Currency BalanceBooks::Turnover(const Match& match, int first, int last, bool credit, bool quantity) const {
  Currency sum;
  for (const PostedLine& l : Posted) {
    // Openings are never turnover, even when first is 0; a reversed range yields zero.
    if (l.Month < first || l.Month > last || l.Month == 0 || !match(l)) continue;
    // The amount picks the side for quantities too; the quantity's sign decides only when the
    // amount is zero. The line of -900.00 with -3 units gives a credit quantity of 3.
    bool isCredit = l.Amount < Currency(0) || (l.Amount.IsZero() && l.Quantity < Currency(0));
    Currency value = quantity ? l.Quantity : l.Amount;
    if (isCredit == credit) sum += credit ? -value : value;
  }
  return sum;
}

int BalanceBooks::LinesIn(const Match& match, int first, int last) const {
  int count = 0;
  for (const PostedLine& l : Posted)
    if (l.Month >= first && l.Month <= last && l.Month > 0 && match(l)) ++count;
  return count;
}

void BalanceBooks::Choose(TComboBoxEx* box, const AnsiString& code) {
  // Without a match the earlier selection stays.
  for (int i = 0; i < box->Items()->Count(); ++i)
    if (TZELDetailOpen::EntryCode(box, i) == code) box->SetItemIndex(i);
}

void BalanceBooks::AnswerDialog(const char* item, int first, int last, const char* sub, const char* sec,
                                const char* curr, std::function<void(TZELDetailOpen*)> more) {
  // Copied into strings because the reply runs after this call has returned.
  AnsiString account(item), subCode(sub), secCode(sec), currCode(curr);
  host->Script.ModalAnswers.push_back([=](TCustomForm* form) {
    auto* dialog = dynamic_cast<TZELDetailOpen*>(form);
    if (!dialog) return mrCancel;
    dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2008"));
    dialog->YearListChange(dialog->YearList);
    for (int i = 0; i < dialog->ItemList->Items()->Count(); ++i)
      if (AccountCodeOf(dialog->ItemList->Items()->Strings(i)) == account) dialog->ItemList->SetItemIndex(i);
    if (dialog->ItemList->OnChange) dialog->ItemList->OnChange(dialog->ItemList);
    dialog->MonthBegin->SetItemIndex(first - 1);
    dialog->MonthEnd->SetItemIndex(last - 1);
    if (!subCode.IsEmpty()) Choose(dialog->Sub_Id, subCode);
    if (!secCode.IsEmpty()) Choose(dialog->Sec_Id, secCode);
    if (!currCode.IsEmpty()) Choose(dialog->Curr_Id, currCode);
    // Runs last, so a test can override the choices made above.
    if (more) more(dialog);
    return mrOk;
  });
}

}  // namespace bookstest
