#pragma once
// The host's report-cell window: the least host that lets a person define one report cell and
// read its value. The definition lines are edited in a grid that the module makes its definition
// editor (with the account picker); they are saved to and read from a text file, one line a
// definition (the file `zelhost report-value --file` reads), and the cell's value is read for a
// year and a range of months, over the current account set or all the user's sets. The period
// proposed is the books' first open month, from January, but never a year before the books start.
#include "DataInterface.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace zelhost {

class Host;

// The largest cell file read: a cell is a few lines a person wrote.
constexpr long long MaxCellFileBytes = 4 * 1024 * 1024;
// Reads the definition lines of a cell file (UTF-8, a byte order mark skipped) as a stream, never
// more than MaxCellFileBytes of it: a larger file, or a device that never ends, is refused with
// Exception, as is a file that cannot be read.
void LoadCellFile(const AnsiString& file, TStrings& lines);

class TReportCellForm : public TForm {
 public:
  // Owned by the host's main form, like the screens; the module's plain screen that the data
  // interface is called with is made through NewUserForm.
  TReportCellForm(TComponent* owner, Host& host, const Module& module);
  ~TReportCellForm() override;

  // Form description, in declared order.
  TPanel* TopPanel = nullptr;
  TLabel* YearLabel = nullptr;
  TEdit* YearEdit = nullptr;
  TLabel* MonthsLabel = nullptr;
  TEdit* FirstMonthEdit = nullptr;
  TLabel* ToLabel = nullptr;
  TEdit* LastMonthEdit = nullptr;
  TLabel* CounterLabel = nullptr;
  TEdit* CounterEdit = nullptr;
  TCheckBox* AllSetsBox = nullptr;
  TLabel* FileLabel = nullptr;
  TEdit* FileEdit = nullptr;
  TButton* LoadButton = nullptr;
  TButton* SaveButton = nullptr;
  TButton* ReadButton = nullptr;
  TButton* CodeButton = nullptr;
  TPanel* BottomPanel = nullptr;
  TLabel* ResultLabel = nullptr;
  TADODataSet* Definitions = nullptr;
  TDataSource* DefinitionSource = nullptr;
  TDBGridEh* DefinitionGrid = nullptr;

  // The module's screen whose services the host filled; the data interface is called with it.
  TUserForm* HostScreen = nullptr;
  // The lines of the grid as the module writes them.
  std::vector<AnsiString> Lines() const;

  void FormCreate(TObject* Sender);
  void LoadButtonClick(TObject* Sender);
  void SaveButtonClick(TObject* Sender);
  void ReadButtonClick(TObject* Sender);
  // The posting-code dialog on the current line's code; the code chosen replaces it (a first line
  // is added to an empty grid).
  void CodeButtonClick(TObject* Sender);
  void DefinitionsAfterScroll(TDataSet* DataSet);

 private:
  void ShowResult(const AnsiString& text);

  Host& FHost;
  const Module& FModule;
  DataInterface FData;
  std::vector<AnsiString> FErrors;
};

}  // namespace zelhost
