#pragma once
// The opening balances (年初余额表): the Amt_0 / Qty_0 openings of one year in QM_A_BALANCE, one
// line per account, sub-item, section and currency, edited in the data-entry grid, or last year's
// closing balances (Amt_12 / Qty_12) taken as a proposal (上年结转). Saving replaces the year's
// stored openings by the lines in one transaction: every stored opening is taken out through the
// balance poster with its own sign, then every line is posted as an opening (month 0), so the
// month-end balances of the whole year move with the openings and saving twice changes nothing.
//
// A line: a positive opening in DBAmount with its quantity, a negative one in CRAmount with its
// quantity negated, an opening quantity without an amount as a quantity alone. Such a line counts
// as balanced here. A year before the latest locked year of any voucher kind, or a user without
// "Edit", sees the lines read-only.
#include "vouchers/Zeldataedits.h"

class TYearBalanceOpen;

class TYearBalance : public TZELDataEdit {
 public:
  explicit TYearBalance(TComponent* Owner);

  void OpenClick() override;
  void SaveClick() override;
  void PrinterClick() override;
  void PreviewClick() override;
  void UpdateToolButtons() override;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);

  // This screen's own dialog (owned); _YearBalanceOpen names the one made last, so that two
  // screens never show or free each other's.
  TYearBalanceOpen* OpenDialog = nullptr;

 private:
  // The accounts whose closing balances of `year` come to something; false when the query failed.
  bool ReadAccountList(int year, std::vector<AnsiString>& accounts);
  // The lines balance as openings: the sums agree, there are two lines or more, every line is
  // resolved and carries an amount or a quantity, and no empty line is pending.
  bool OpeningsBalanced();
  // Inside the save: every stored opening of Year taken out, every line posted.
  void WriteOpenings();
};

extern TYearBalance* _YearBalance;

extern "C" {
// Creates the opening-balances screen owned by Owner, shows it as an MDI child and returns it.
TForm* YearBalanceForm(TComponent* Owner);
}
