#pragma once
// The host as far as the module's screens ask it while a benchmark drives them: the account set,
// the connection, data sets run on it, answered rights, and no display. While it lives its MDI
// form is the application's main form, and a screen made with it as owner gets its services and
// its ADO components connected to the benchmark's database.
#include "frame/Userforms.h"
#include "vcl/Forms.h"

namespace zelbench {

class BenchHost {
 public:
  BenchHost(const AnsiString& connectionString, int inc);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  TForm* MainForm() const { return mainForm_; }
  // What OnCheckRight answers (false: the view mode of the voucher screen asks no rights).
  bool Rights = false;
  // The last message a screen sent through OnShowError.
  AnsiString LastError;

 private:
  void Fill(TUserForm* form);

  AnsiString connectionString_;
  int inc_ = 0;
  TForm* mainForm_ = nullptr;
  TCustomForm* previous_ = nullptr;
};

}  // namespace zelbench
