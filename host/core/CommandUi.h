#pragma once
// The front end of a command-line command: nothing is asked (the account set chooser answers
// none), no progress is shown and nothing printed; the errors the module reports are kept for the
// command to print and to count in its exit code. The host's own failures go to `log` when given.
#include <ostream>
#include <vector>

#include "HostUi.h"

namespace zelhost {

class CommandUi : public HostUi {
 public:
  explicit CommandUi(std::ostream* log = nullptr) : FLog(log) {}

  int ChooseAccountSet(const std::vector<AccountSet>&, const AnsiString&) override { return 0; }
  void ShowError(const AnsiString& message) override { Errors.push_back(message); }
  void ProgressStart(int) override {}
  void ProgressStep(int) override {}
  void ProgressEnd() override {}
  bool KeepGoing(int) override { return true; }
  void PrintGrid(TWinControl*, const AnsiString&, const AnsiString&, bool) override {}
  void Log(const AnsiString& message) override {
    if (FLog) *FLog << "zelhost: " << message << "\n";
  }

  // The errors kept so far, joined by "; "; they are forgotten.
  AnsiString TakeErrors() {
    AnsiString text;
    for (const AnsiString& e : Errors) text += (text.IsEmpty() ? "" : "; ") + e;
    Errors.clear();
    return text;
  }

  std::vector<AnsiString> Errors;

 private:
  std::ostream* FLog;
};

}  // namespace zelhost
