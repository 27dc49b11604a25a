#pragma once
// The host as far as the voucher screen asks it while it loads and saves: the account set, the
// connection, data sets run on it, and no rights (the view mode).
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

 private:
  void Fill(TUserForm* form);

  AnsiString connectionString_;
  int inc_;
  TForm* mainForm_ = nullptr;
  TCustomForm* previous_ = nullptr;
};

}  // namespace zelbench
