#pragma once
// The base of the ledger-book screens: three tabs (the catalogue of books with its print mode and
// queue button, one book laid out page by page, and the print queue with its worker), and the
// machinery behind them. What a book holds, how it is built and printed is the heirs' business:
// they implement the five operations AddTask, DeleteTask, PrintCurrent, BuildLedger and
// OutputToExcel.
//
// The print worker (PrintQueueProc) runs on a host thread (OnRunThread). It builds and prints on
// OutputTable, OutputSource and OutputQuery only, never on the book tab's objects. Every change it
// makes to the screen's controls and the task list, and every read of them, runs on the
// user-interface thread through TThread::Synchronize; closing the screen pumps that queue while it
// waits for the worker, so the two never wait for each other.
#include <map>

#include "ado/ADODB.h"
#include "books/Ledgerstructs.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TColumnEh;
class TThread;

// Where a print task stands. Kept beside the task, never read back from its picture.
enum TPrintTaskState { ptsWaiting, ptsPrinting, ptsFailed };

// A balance direction column's codes and texts: 1 借, 2 贷, 3 平.
void SetDirectionLists(TColumnEh* Column);

class TZELLedger : public TUserForm {
 public:
  explicit TZELLedger(TComponent* Owner);
  ~TZELLedger() override;

  // Form description, in declared order.
  TPageControl* PageControl = nullptr;
  TTabSheet* ItemSheet = nullptr;
  TTabSheet* BookSheet = nullptr;
  TTabSheet* TaskSheet = nullptr;
  TPanel* PanelItems = nullptr;
  TLabel* LabelOutMode = nullptr;
  TComboBox* OutputType = nullptr;
  TSpeedButton* BtnSelected = nullptr;
  TSpeedButton* BtnNoSelect = nullptr;
  TSpeedButton* BtnAddTask = nullptr;
  TPanel* PanelTitle = nullptr;
  TSpeedButton* PriorButton = nullptr;
  TComboBox* PageList = nullptr;
  TSpeedButton* NextButton = nullptr;
  TLabel* LabelItems = nullptr;
  TPanel* PanelState = nullptr;
  TLabel* LabelPageNo = nullptr;
  TPanel* PanelTask = nullptr;
  TSpeedButton* BtnStart = nullptr;
  TSpeedButton* BtnStop = nullptr;
  TTrackBar* TrackBar = nullptr;
  TLabel* LabelInterVar = nullptr;
  TListView* TaskList = nullptr;
  TADODataSet* ItemDataSet = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADODataSet* LedgerTable = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADODataSet* OutputTable = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TADOQuery* BookDataSet = nullptr;
  TADOQuery* OutputSource = nullptr;
  TADOQuery* OutputQuery = nullptr;

  bool Running = false;  // the print worker is active (read and written on the user-interface thread)
  int ItemImage = -1;
  int PrinterImage = -1;
  Variant ExcelApp;  // the worker's spreadsheet, kept from one task to the next

  // The five operations of the heirs; the base bodies do nothing (DeleteTask frees the task).
  virtual void AddTask(TDataSet* Catalogue);
  virtual void DeleteTask(TListItem* Task);
  virtual void PrintCurrent(bool Preview);
  virtual int BuildLedger(TADODataSet* Target, TADOQuery* Source, TADOQuery* Query, _LedgerStruct* Book,
                          bool RecordPages);
  virtual int OutputToExcel(TDataSet* Table, _LedgerStruct* Book, int Page, bool Preview);
  // After a task's output: keeps what the output printed (the detail ledger's page records).
  virtual void RecordPrintedPages(_LedgerStruct* Book);

  AnsiString KeyToPickText(TColumnEh* Column, const AnsiString& Key) const;
  // The page box of a built book: "共 1 页" for one page, else "全部页面" and each page; the first
  // entry chosen.
  void FillPageList(int PageCount);

  void DeleteClick() override;
  void PrinterClick() override { PrintCurrent(false); }
  void PreviewClick() override { PrintCurrent(true); }

  // The print worker, run by the host on its thread.
  void PrintQueueProc(TThread* AThread, void* APointer);

  // Event handlers.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void BtnSelectedClick(TObject* Sender);
  void BtnAddTaskClick(TObject* Sender);
  void BtnStartClick(TObject* Sender);
  void BtnStopClick(TObject* Sender);
  void TrackBarChange(TObject* Sender);
  void PageListChange(TObject* Sender);
  void TaskListChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void ItemDataSetAfterPost(TDataSet* DataSet);
  virtual void LedgerTableAfterScroll(TDataSet* DataSet);

  // A new task waiting in the list: its record, caption and columns as the heir gives them.
  TListItem* AppendTask(_LedgerStruct* Book, const AnsiString& Caption, const std::vector<AnsiString>& Columns);
  TPrintTaskState TaskState(TListItem* Task) const;
  // The text of a failed task's error; empty for the others.
  AnsiString TaskError(TListItem* Task) const;
  bool HasWaitingTask() const;

 protected:
  // What the book screens build alike: a grid named `Name` filling `Parent` over `Source` with
  // two-line titles, and the queue's columns.
  TDBGridEh* CreateBookGrid(const char* Name, TWinControl* Parent, TDataSource* Source);
  void SetTaskColumns(std::initializer_list<std::pair<const char*, int>> Columns);
  // The book tab's lines: carry and total lines (voucher number 0) in the total colour with their 0
  // hidden, and zero amounts not shown.
  void DrawLedgerCell(TDBGridEh* Grid, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  // The catalogue through the host's grid printing, under `Subtitle`; or the book tab's current page
  // through the template.
  void PrintCatalogueOrBook(TDBGridEh* Catalogue, const AnsiString& Subtitle, _LedgerStruct* Book, bool Preview);

  // An output that went wrong: the worker keeps the reason with the task, the screen tells the
  // user. Returns 0, the output's result for nothing printed.
  int OutputFailed(bool Worker, const AnsiString& Why);
  // The template opened by the host for the screen, by the spreadsheet library for the worker (kept
  // in ExcelApp from one task to the next).
  Variant OpenOutputTemplate(bool Worker, const AnsiString& File, const AnsiString& Sheet);

  // Set by an heir's output on the worker path when it fails (template refused, spreadsheet
  // missing, an error while filling or printing): the task is then kept as failed with this text.
  AnsiString OutputError;

 private:
  TListItem* FirstWaitingTask() const;
  void SetTaskState(TListItem* Task, TPrintTaskState State, const AnsiString& Error = AnsiString());
  void UpdateTaskButtons();
  void CloseWorkerExcel();

  struct TTaskInfo {
    TPrintTaskState State = ptsWaiting;
    AnsiString Error;
  };
  std::map<TListItem*, TTaskInfo> FTasks;
  bool FWorkerPending = false;  // started through the host, not yet running
  bool FClosing = false;
};
