#pragma once
// The host as far as the benchmarked screens ask it: an MDI main form whose OnCreate fills a new
// screen's services (account set, connection, data sets opened on it, flags, rights as answered;
// colours, images, the toolbar, the file list and setting writes as no-ops) and connects its ADO
// components. Templates are refused and no spreadsheet opens unless a benchmark says otherwise.
#include "frame/Userforms.h"
#include "rtl/Variant.h"
#include "vcl/Forms.h"

namespace zelbench {

class BenchHost {
 public:
  BenchHost(const AnsiString& connectionString, int inc);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  TForm* MainForm() const { return mainForm_; }

  bool TemplatesAllowed = false;  // OnCheckTemplate's answer
  Variant Excel;                  // OnOpenExcel's answer
  AnsiString LedgerFormat;        // the module value ZELModule.LedgerFormat
  bool Rights = false;            // OnCheckRight's answer
  AnsiString LastError;           // the last message a screen sent through OnShowError
  TUserEntry* Entry = nullptr;    // OnGetEntry's answer: the menu entry a screen was opened from

 private:
  void Fill(TUserForm* form);

  AnsiString connectionString_;
  int inc_;
  TForm* mainForm_ = nullptr;
  TCustomForm* previous_ = nullptr;
};

}  // namespace zelbench
