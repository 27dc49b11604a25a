#pragma once
// What the host's services need from a front end: dialogs, printing and the progress display. The
// desktop front end shows them with Qt; tests answer them from a script.
#include <vector>

#include "AccountSets.h"
#include "rtl/Variant.h"

class TControl;
class TWinControl;

namespace zelhost {

class HostUi {
 public:
  virtual ~HostUi() = default;
  // The account set the user chooses among `choices`, or 0 when the user cancels.
  virtual int ChooseAccountSet(const std::vector<AccountSet>& choices, const AnsiString& caption) = 0;
  virtual void ShowError(const AnsiString& message) = 0;
  // A progress display of `steps` steps; Step reports that a step is reached; End closes it.
  virtual void ProgressStart(int steps) = 0;
  virtual void ProgressStep(int step) = 0;
  virtual void ProgressEnd() = 0;
  // Called after each row of a long reading loop: lets the display react and answers false once
  // the user has cancelled.
  virtual bool KeepGoing(int count) = 0;
  // Prints or previews a grid (or memo) with its two title lines.
  virtual void PrintGrid(TWinControl* control, const AnsiString& title, const AnsiString& subtitle, bool preview) = 0;
  // Shows the filled workbook held in `app` page by page; the front end closes it
  // (CloseSpreadsheet) when its preview window closes. Without a display: logged and closed.
  virtual void PreviewSheet(Variant app);
  // A control the module has built or re-configured; the front end may restyle it.
  virtual void ApplyStyle(TControl*) {}
  // A failure the module does not report itself (a statement that failed), for the log.
  virtual void Log(const AnsiString& message);
};

}  // namespace zelhost
