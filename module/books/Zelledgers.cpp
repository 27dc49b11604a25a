/*
 * Shows a catalogue of ledgers, the pages of one ledger and a queue of print tasks, and prints
 * that queue on a worker thread. Ticked catalogue rows go through AddTask, and AppendTask puts a
 * book into TaskList with its state in FTasks. PrintQueueProc takes waiting tasks from the top,
 * runs BuildLedger, OutputToExcel and RecordPrintedPages on the worker's own tables, then removes
 * the task or marks it failed. The bodies of these operations here do nothing and leave the work
 * to derived screens. Controls, FTasks and the flags Running, FWorkerPending and FClosing are
 * touched on the user-interface thread, which the worker reaches through OnUiThread.
 */
#include "books/Zelledgers.h"

#include "books/Ledgeroutputs.h"
#include "dbctrls/GridColumnsEh.h"
#include "rtl/Exceptions.h"
#include "vcl/Application.h"
#include "vcl/Threads.h"
#include "winapi/Library.h"
#include "winapi/Time.h"

namespace {

// The stdcall export of the spreadsheet library that closes what OpenOleExcel opened.
using TCloseOleExcel = void (*)(Variant* Excel, bool* Flag);

const char* const WaitingText = "等待...";
const char* const PrintingText = "正在打印";
const char* const FailedText = "打印失败: ";

// Runs `call` on the user-interface thread and waits for it.
template <class F>
void OnUiThread(TThread* thread, F&& call) {
  // Synchronize returns after the call has run, so the lambdas may capture the worker's local
  // variables by reference.
  TThread::Synchronize(thread, std::function<void()>(std::forward<F>(call)));
}

}  // namespace

// Every component is created with this form as its owner, which frees it, so the destructor has no
// controls to delete. The handlers are plain lambdas on `this` and live as long as the form.
TZELLedger::TZELLedger(TComponent* Owner) : TUserForm(Owner) {
  SetName("ZELLedger");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 760, 500);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  PageControl = Create<TPageControl>(this);
  PageControl->SetName("PageControl");
  PageControl->SetParent(this);
  PageControl->SetAlign(alClient);
  PageControl->SetStyle(tsFlatButtons);
  PageControl->SetTabHeight(30);

  ItemSheet = Create<TTabSheet>(this);
  ItemSheet->SetName("ItemSheet");
  ItemSheet->SetPageControl(PageControl);
  ItemSheet->SetCaption("目录");
  BookSheet = Create<TTabSheet>(this);
  BookSheet->SetName("BookSheet");
  BookSheet->SetPageControl(PageControl);
  BookSheet->SetCaption("帐薄");
  TaskSheet = Create<TTabSheet>(this);
  TaskSheet->SetName("TaskSheet");
  TaskSheet->SetPageControl(PageControl);
  TaskSheet->SetCaption("打印任务");

  // The catalogue tab.
  PanelItems = Create<TPanel>(this);
  PanelItems->SetName("PanelItems");
  PanelItems->SetParent(ItemSheet);
  PanelItems->SetAlign(alTop);
  PanelItems->SetHeight(32);
  PanelItems->SetCaption(AnsiString());
  LabelOutMode = Create<TLabel>(this);
  LabelOutMode->SetName("LabelOutMode");
  LabelOutMode->SetParent(PanelItems);
  LabelOutMode->SetCaption("打印模式:");
  LabelOutMode->SetBounds(8, 9, 60, 13);
  OutputType = Create<TComboBox>(this);
  OutputType->SetName("OutputType");
  OutputType->SetParent(PanelItems);
  OutputType->SetStyle(csDropDownList);
  OutputType->SetBounds(72, 5, 120, 21);
  OutputType->Items()->Add("标准格式打印");
  OutputType->SetItemIndex(0);
  BtnSelected = Create<TSpeedButton>(this);
  BtnSelected->SetName("BtnSelected");
  BtnSelected->SetParent(PanelItems);
  BtnSelected->SetHint("全部选中");
  BtnSelected->SetCaption("全部选中");
  BtnSelected->SetBounds(204, 4, 64, 24);
  // This button, BtnNoSelect and BtnAddTask stay disabled until the first row is posted to
  // ItemDataSet, when ItemDataSetAfterPost enables all three.
  BtnSelected->SetEnabled(false);
  BtnSelected->OnClick = [this](TObject* s) { BtnSelectedClick(s); };
  BtnNoSelect = Create<TSpeedButton>(this);
  BtnNoSelect->SetName("BtnNoSelect");
  BtnNoSelect->SetParent(PanelItems);
  BtnNoSelect->SetHint("全部取消");
  BtnNoSelect->SetCaption("全部取消");
  BtnNoSelect->SetBounds(270, 4, 64, 24);
  BtnNoSelect->SetEnabled(false);
  // Both selection buttons share one handler, which tells them apart by the sender. The arrows and
  // the page list of the book tab share PageListChange in the same way.
  BtnNoSelect->OnClick = [this](TObject* s) { BtnSelectedClick(s); };
  BtnAddTask = Create<TSpeedButton>(this);
  BtnAddTask->SetName("BtnAddTask");
  BtnAddTask->SetParent(PanelItems);
  BtnAddTask->SetCaption("加入到打印队列");
  BtnAddTask->SetBounds(344, 4, 120, 24);
  BtnAddTask->SetEnabled(false);
  BtnAddTask->OnClick = [this](TObject* s) { BtnAddTaskClick(s); };

  // The book tab.
  PanelTitle = Create<TPanel>(this);
  PanelTitle->SetName("PanelTitle");
  PanelTitle->SetParent(BookSheet);
  PanelTitle->SetAlign(alTop);
  PanelTitle->SetHeight(32);
  PanelTitle->SetCaption(AnsiString());
  PriorButton = Create<TSpeedButton>(this);
  PriorButton->SetName("PriorButton");
  PriorButton->SetParent(PanelTitle);
  PriorButton->SetHint("上一份");
  PriorButton->SetCaption("◀");
  PriorButton->SetBounds(4, 4, 24, 24);
  PriorButton->SetEnabled(false);
  PriorButton->OnClick = [this](TObject* s) { PageListChange(s); };
  PageList = Create<TComboBox>(this);
  PageList->SetName("PageList");
  PageList->SetParent(PanelTitle);
  PageList->SetStyle(csDropDownList);
  PageList->Font()->SetStyle(TFontStyles{fsBold});
  PageList->SetBounds(30, 5, 100, 21);
  PageList->OnChange = [this](TObject* s) { PageListChange(s); };
  NextButton = Create<TSpeedButton>(this);
  NextButton->SetName("NextButton");
  NextButton->SetParent(PanelTitle);
  NextButton->SetHint("下一份");
  NextButton->SetCaption("▶");
  NextButton->SetBounds(132, 4, 24, 24);
  NextButton->SetEnabled(false);
  NextButton->OnClick = [this](TObject* s) { PageListChange(s); };
  LabelItems = Create<TLabel>(this);
  LabelItems->SetName("LabelItems");
  LabelItems->SetParent(PanelTitle);
  LabelItems->Font()->SetColor(clBlue);
  LabelItems->SetBounds(168, 9, 400, 13);
  PanelState = Create<TPanel>(this);
  PanelState->SetName("PanelState");
  PanelState->SetParent(PanelTitle);
  PanelState->SetAlign(alRight);
  PanelState->SetWidth(60);
  PanelState->SetCaption(AnsiString());
  LabelPageNo = Create<TLabel>(this);
  LabelPageNo->SetName("LabelPageNo");
  LabelPageNo->SetParent(PanelState);
  LabelPageNo->SetAlign(alClient);
  LabelPageNo->SetAlignment(taCenter);
  LabelPageNo->Font()->SetStyle(TFontStyles{fsBold});
  LabelPageNo->Font()->SetColor(clBlue);
  LabelPageNo->SetColor(clYellow);

  // The task tab.
  PanelTask = Create<TPanel>(this);
  PanelTask->SetName("PanelTask");
  PanelTask->SetParent(TaskSheet);
  PanelTask->SetAlign(alTop);
  PanelTask->SetHeight(32);
  PanelTask->SetCaption(AnsiString());
  BtnStart = Create<TSpeedButton>(this);
  BtnStart->SetName("BtnStart");
  BtnStart->SetParent(PanelTask);
  BtnStart->SetCaption("开始");
  BtnStart->SetBounds(4, 4, 60, 24);
  BtnStart->OnClick = [this](TObject* s) { BtnStartClick(s); };
  BtnStop = Create<TSpeedButton>(this);
  BtnStop->SetName("BtnStop");
  BtnStop->SetParent(PanelTask);
  BtnStop->SetCaption("停止");
  BtnStop->SetBounds(66, 4, 60, 24);
  BtnStop->SetEnabled(false);
  BtnStop->OnClick = [this](TObject* s) { BtnStopClick(s); };
  TrackBar = Create<TTrackBar>(this);
  TrackBar->SetName("TrackBar");
  TrackBar->SetParent(PanelTask);
  TrackBar->SetBounds(136, 2, 160, 28);
  // The position is a number of seconds, 1 to 30, which the worker multiplies by 1000. OnChange is
  // attached after the position is set, so the label beside the bar gets its first text from
  // FormCreate.
  TrackBar->SetMin(1);
  TrackBar->SetMax(30);
  TrackBar->SetPosition(2);
  TrackBar->OnChange = [this](TObject* s) { TrackBarChange(s); };
  LabelInterVar = Create<TLabel>(this);
  LabelInterVar->SetName("LabelInterVar");
  LabelInterVar->SetParent(PanelTask);
  LabelInterVar->SetBounds(304, 9, 80, 13);
  TaskList = Create<TListView>(this);
  TaskList->SetName("TaskList");
  TaskList->SetParent(TaskSheet);
  TaskList->SetAlign(alClient);
  TaskList->SetViewStyle(vsReport);
  TaskList->ReadOnly = true;
  TaskList->RowSelect = true;
  TaskList->HideSelection = false;
  // The first column shows the item's caption and the second its first sub-item, where AppendTask
  // and SetTaskState write the state.
  const std::pair<const char*, int> columns[] = {{"明细帐薄名", 373}, {"状态", 93}, {"打印模式", 112}};
  for (const auto& [caption, width] : columns) {
    TListColumn* column = TaskList->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(width);
  }
  TaskList->OnChange = [this](TObject* s, TListItem* i, TItemChange c) { TaskListChange(s, i, c); };

  // The tables and queries; the worker's are apart from the screen's.
  ItemDataSet = Create<TADODataSet>(this);
  ItemDataSet->SetName("ItemDataSet");
  ItemDataSet->AfterPost = [this](TDataSet* ds) { ItemDataSetAfterPost(ds); };
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(ItemDataSet);
  LedgerTable = Create<TADODataSet>(this);
  LedgerTable->SetName("LedgerTable");
  DefineLedgerLine(LedgerTable);
  LedgerTable->AfterScroll = [this](TDataSet* ds) { LedgerTableAfterScroll(ds); };
  DataSource2 = Create<TDataSource>(this);
  DataSource2->SetName("DataSource2");
  DataSource2->SetDataSet(LedgerTable);
  OutputTable = Create<TADODataSet>(this);
  OutputTable->SetName("OutputTable");
  // OutputTable gets the same fields as LedgerTable, so OutputToExcel can be given either one: the
  // book tab passes LedgerTable and the worker passes OutputTable.
  DefineLedgerLine(OutputTable);
  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  BookDataSet = Create<TADOQuery>(this);
  BookDataSet->SetName("BookDataSet");
  OutputSource = Create<TADOQuery>(this);
  OutputSource->SetName("OutputSource");
  OutputQuery = Create<TADOQuery>(this);
  OutputQuery->SetName("OutputQuery");

  PageControl->SetActivePage(ItemSheet);
}

// Assigning an empty Variant drops whatever reference ExcelApp still holds.
TZELLedger::~TZELLedger() { ExcelApp = Variant(); }

// ---------------------------------------------------------------------------------------------
// The five operations

void TZELLedger::AddTask(TDataSet*) {}

// Frees the book along with the list item, so a pointer to either is dead afterwards. It works on
// TaskList and FTasks and must run on the user-interface thread; the worker calls it through
// OnUiThread.
void TZELLedger::DeleteTask(TListItem* Task) {
  if (!Task) return;
  delete static_cast<_LedgerStruct*>(Task->Data);
  Task->Data = nullptr;
  // The item's address is the key of FTasks, so the entry goes before the item does. Otherwise a
  // later item at the same address could meet an old state.
  FTasks.erase(Task);
  Task->Delete();
  // The buttons are worked out again once the item has left the list, because TaskState reports an
  // item without an FTasks entry as waiting.
  UpdateTaskButtons();
}

void TZELLedger::PrintCurrent(bool) {}

int TZELLedger::BuildLedger(TADODataSet*, TADOQuery*, TADOQuery*, _LedgerStruct*, bool) { return 0; }

int TZELLedger::OutputToExcel(TDataSet*, _LedgerStruct*, int, bool) { return 0; }

void TZELLedger::RecordPrintedPages(_LedgerStruct*) {}

// ---------------------------------------------------------------------------------------------
// Creation and closing

void TZELLedger::FormCreate(TObject*) {
  // 1. to 3. No run yet; the task list's pictures and the print interval shown.
  Running = false;
  // A plain number is not a varDispatch value, so CloseWorkerExcel has nothing to close until a
  // template has been opened into ExcelApp.
  ExcelApp = Variant(0);
  TaskList->SetSmallImages(OnGetImages());
  ItemImage = OnGetImageIndex("Item");
  PrinterImage = OnGetImageIndex("Printer");
  TrackBarChange(TrackBar);
}

void TZELLedger::FormDestroy(TObject*) {
  // 1. and 2. The stop signal, then the wait; the worker's calls to this thread keep running
  // meanwhile, and a worker the host has not started yet ends at its first step.
  FClosing = true;
  // The worker reads BtnStop's enabled state before each task, so disabling the button is the stop
  // signal. A book already being printed is finished first. The loop below has to serve the
  // worker's Synchronize calls while it waits, or the two threads would wait for each other for
  // ever.
  BtnStop->SetEnabled(false);
  while (Running || FWorkerPending) CheckSynchronize(1000);
  // 3. The tasks left are removed.
  for (int i = TaskList->Items()->Count() - 1; i >= 0; --i) DeleteTask(TaskList->Items()->Item(i));
}

// ---------------------------------------------------------------------------------------------
// What the heirs' screens share

void SetDirectionLists(TColumnEh* Column) {
  // Keys and texts pair by position, so key "2" shows as 贷. The lists are added to without being
  // cleared; a second call for the same column would double the entries.
  for (const char* key : {"1", "2", "3"}) Column->KeyList()->Add(key);
  for (const char* text : {"借", "贷", "平"}) Column->PickList()->Add(text);
}

TDBGridEh* TZELLedger::CreateBookGrid(const char* Name, TWinControl* Parent, TDataSource* Source) {
  auto* grid = Create<TDBGridEh>(this);
  grid->SetName(Name);
  grid->SetParent(Parent);
  grid->SetAlign(alClient);
  grid->SetDataSource(Source);
  grid->SetUseMultiTitle(true);
  return grid;
}

// Replaces the default columns. The second column must remain the state, because AppendTask adds
// the state as the first sub-item and the texts of its Columns argument after it.
void TZELLedger::SetTaskColumns(std::initializer_list<std::pair<const char*, int>> Columns) {
  TaskList->Columns()->Clear();
  for (const auto& [caption, width] : Columns) {
    TListColumn* column = TaskList->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(width);
  }
}

void TZELLedger::DrawLedgerCell(TDBGridEh* Grid, const TRect& Rect, int DataCol, TColumnEh* Column,
                                TGridDrawState State) {
  TCanvas* canvas = Grid->Canvas();
  AnsiString name = Column->FieldName().UpperCase();
  bool changed = false;
  // The fields are read from LedgerTable's current record, which the grid sets to the row being
  // drawn, so the grid must show LedgerTable. A voucher number of 0 marks a row to be drawn in the
  // total colour.
  if (LedgerTable->FieldByName("Vou_No")->AsInteger() == 0) {
    canvas->Brush()->SetColor(OnGetColor(ucTotalBack));
    // The number is hidden by giving the text the colour of its background. The brush has to be
    // set first, and the test for zero amounts below relies on that too: a zero in a total row
    // vanishes into the total colour.
    if (name == "VOU_NO") canvas->Font()->SetColor(canvas->Brush()->Color());
    changed = true;
  }
  // Amount columns are recognised by COL_ in the field name. COL_NOTE is excluded, so it is not
  // read as a currency value.
  if (name.Pos("COL_") > 0 && name != "COL_NOTE" &&
      LedgerTable->FieldByName(Column->FieldName())->AsCurrency().IsZero()) {
    canvas->Font()->SetColor(canvas->Brush()->Color());
    changed = true;
  }
  if (changed) Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TZELLedger::PrintCatalogueOrBook(TDBGridEh* Catalogue, const AnsiString& Subtitle, _LedgerStruct* Book,
                                      bool Preview) {
  // Prints what the active tab shows. On the book tab the page passed on is the Page_No of the row
  // the cursor is on, and a closed or empty table prints nothing; on the task tab nothing happens
  // at all.
  TTabSheet* page = PageControl->ActivePage();
  if (page == ItemSheet) {
    TUserEntry* entry = OnGetEntry(this);
    OnPrintGrid(Catalogue, (entry ? entry->Title : AnsiString()) + ItemSheet->Caption(), Subtitle, Preview);
  } else if (page == BookSheet && LedgerTable->Active() && !LedgerTable->IsEmpty()) {
    OutputToExcel(LedgerTable, Book, LedgerTable->FieldByName("Page_No")->AsInteger(), Preview);
  }
}

// Returns 0 so that an output routine can report and leave in one statement. The worker must not
// open a message box, so its reason goes into OutputError, where PrintQueueProc picks it up after
// OutputToExcel returns.
int TZELLedger::OutputFailed(bool Worker, const AnsiString& Why) {
  if (Worker)
    OutputError = Why;
  else
    Application->MessageBox("打印没有完成: " + Why, Caption(), MB_OK | MB_ICONWARNING);
  return 0;
}

Variant TZELLedger::OpenOutputTemplate(bool Worker, const AnsiString& File, const AnsiString& Sheet) {
  // The two threads use separate ways to the spreadsheet. The worker's application is kept in
  // ExcelApp, and CloseWorkerExcel closes it when the queue ends.
  if (!Worker) return OnOpenExcel(File, Sheet);
  OpenLedgerTemplateByLibrary(this, ExcelApp, File, Sheet);
  return ExcelApp;
}

// ---------------------------------------------------------------------------------------------
// The catalogue

AnsiString TZELLedger::KeyToPickText(TColumnEh* Column, const AnsiString& Key) const {
  // The position of the key in KeyList selects the text in PickList. With the lists of
  // SetDirectionLists, key "3" is at index 2 and gives 平. An unknown key, or one with no text at
  // its position, gives an empty string.
  if (!Column || Key.IsEmpty()) return AnsiString();
  int index = Column->KeyList()->IndexOf(Key);
  if (index < 0 || index >= Column->PickList()->Count()) return AnsiString();
  return Column->PickList()->Strings(index);
}

void TZELLedger::BtnSelectedClick(TObject* Sender) {
  if (!ItemDataSet->Active()) return;
  bool wanted = Sender == BtnSelected;
  TBookmark current = ItemDataSet->GetBookmark();
  ItemDataSet->DisableControls();
  for (ItemDataSet->First(); !ItemDataSet->Eof(); ItemDataSet->Next()) {
    // Rows that already have the wanted mark are skipped, which saves an edit and a post for each.
    // The controls are disabled around the loop so that the grid does not follow the cursor
    // through the table.
    if (ItemDataSet->FieldByName("IsSelected")->AsBoolean() != wanted) {
      ItemDataSet->Edit();
      ItemDataSet->FieldByName("IsSelected")->SetAsBoolean(wanted);
      ItemDataSet->Post();
    }
  }
  if (ItemDataSet->BookmarkValid(current)) ItemDataSet->GotoBookmark(current);
  ItemDataSet->EnableControls();
}

void TZELLedger::BtnAddTaskClick(TObject*) {
  if (!ItemDataSet->Active()) return;
  TBookmark current = ItemDataSet->GetBookmark();
  ItemDataSet->DisableControls();
  for (ItemDataSet->First(); !ItemDataSet->Eof(); ItemDataSet->Next()) {
    if (ItemDataSet->FieldByName("IsSelected")->AsBoolean()) {
      // AddTask gets the data set standing on the ticked row and must leave the cursor there,
      // since the lines after it edit the current row. Clearing the tick keeps a second click from
      // queuing the same ledger again.
      AddTask(ItemDataSet);
      ItemDataSet->Edit();
      ItemDataSet->FieldByName("IsSelected")->SetAsBoolean(false);
      ItemDataSet->Post();
    }
  }
  if (ItemDataSet->BookmarkValid(current)) ItemDataSet->GotoBookmark(current);
  ItemDataSet->EnableControls();
}

void TZELLedger::ItemDataSetAfterPost(TDataSet*) {
  BtnSelected->SetEnabled(true);
  BtnNoSelect->SetEnabled(true);
  BtnAddTask->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// The book tab

void TZELLedger::FillPageList(int PageCount) {
  // Entry 0 stands for the whole book, so with several pages the index of an entry equals its page
  // number. Three pages give four entries, and index 2 is "第 2 页". A book of one page has entry 0
  // alone and needs no filter.
  PageList->Items()->Clear();
  if (PageCount == 1) {
    PageList->Items()->Add("共 1 页");
  } else {
    PageList->Items()->Add("全部页面");
    for (int n = 1; n <= PageCount; ++n) PageList->Items()->Add("第 " + IntToStr(n) + " 页");
  }
  PageList->SetItemIndex(0);
}

void TZELLedger::PageListChange(TObject* Sender) {
  int index = PageList->ItemIndex();
  // An arrow first moves the selection by one, then takes the same path as a choice in the list.
  // At either end the index stays put: with three pages the last index is 3, and 3 < 4 - 1 is
  // false.
  if (Sender == PriorButton && index > 0) PageList->SetItemIndex(--index);
  if (Sender == NextButton && index < PageList->Items()->Count() - 1) PageList->SetItemIndex(++index);
  // Index 0 shows all pages, and so does -1, the index of a list without a selection.
  if (index <= 0) {
    LedgerTable->SetFiltered(false);
  } else {
    LedgerTable->SetFilter("Page_No = " + IntToStr(index));
    LedgerTable->SetFiltered(true);
  }
  PriorButton->SetEnabled(index > 0);
  NextButton->SetEnabled(index < PageList->Items()->Count() - 1);
}

void TZELLedger::LedgerTableAfterScroll(TDataSet* DataSet) {
  LabelPageNo->SetCaption(IntToStr(DataSet->FieldByName("Page_No")->AsInteger()));
}

// ---------------------------------------------------------------------------------------------
// The print queue

void TZELLedger::TrackBarChange(TObject*) {
  LabelInterVar->SetCaption("间隔 " + IntToStr(TrackBar->Position()) + " 秒");
}

// Takes ownership of Book, which must come from `new` because DeleteTask ends it with `delete`.
// The caller must not free it or hand it to a second task.
TListItem* TZELLedger::AppendTask(_LedgerStruct* Book, const AnsiString& Caption,
                                  const std::vector<AnsiString>& Columns) {
  TListItem* item = TaskList->Items()->Add();
  FTasks[item] = TTaskInfo{};
  item->Data = Book;
  item->SetCaption(Caption);
  item->SubItems()->Add(WaitingText);
  for (const AnsiString& text : Columns) item->SubItems()->Add(text);
  item->SetImageIndex(ItemImage);
  UpdateTaskButtons();
  return item;
}

TPrintTaskState TZELLedger::TaskState(TListItem* Task) const {
  auto it = FTasks.find(Task);
  // A task without an entry counts as waiting.
  return it == FTasks.end() ? ptsWaiting : it->second.State;
}

AnsiString TZELLedger::TaskError(TListItem* Task) const {
  auto it = FTasks.find(Task);
  return it == FTasks.end() ? AnsiString() : it->second.Error;
}

bool TZELLedger::HasWaitingTask() const { return FirstWaitingTask() != nullptr; }

TListItem* TZELLedger::FirstWaitingTask() const {
  for (int i = 0; i < TaskList->Items()->Count(); ++i) {
    TListItem* item = TaskList->Items()->Item(i);
    // Failed tasks are passed over, so a book that could not be printed does not hold up those
    // below it and is not tried again by itself.
    if (TaskState(item) == ptsWaiting) return item;
  }
  return nullptr;
}

void TZELLedger::SetTaskState(TListItem* Task, TPrintTaskState State, const AnsiString& Error) {
  // State and error are replaced together, so an earlier failure text does not outlast a change of
  // state.
  FTasks[Task] = TTaskInfo{State, Error};
  Task->SetImageIndex(State == ptsPrinting ? PrinterImage : ItemImage);
  AnsiString text = State == ptsPrinting ? AnsiString(PrintingText)
                    : State == ptsFailed ? AnsiString(FailedText) + Error
                                         : AnsiString(WaitingText);
  if (Task->SubItems()->Count() > 0) Task->SubItems()->SetString(0, text);
}

void TZELLedger::TaskListChange(TObject*, TListItem*, TItemChange) { UpdateTaskButtons(); }

void TZELLedger::UpdateTaskButtons() {
  // A failed task may be deleted as a waiting one; the one being printed may not.
  TListItem* selected = TaskList->Selected();
  OnToolButton(this, tbDelete, selected && TaskState(selected) != ptsPrinting);
  BtnStart->SetEnabled(HasWaitingTask() && !Running && !FWorkerPending);
}

void TZELLedger::DeleteClick() {
  TListItem* selected = TaskList->Selected();
  // The state is tested again here and not left to the tool button alone. The worker holds a
  // pointer to the book it is printing, and deleting that task would free the book while it is in
  // use.
  if (selected && TaskState(selected) != ptsPrinting) DeleteTask(selected);
}

void TZELLedger::BtnStartClick(TObject*) {
  if (!HasWaitingTask() || Running || FWorkerPending || FClosing) return;
  // Marks the time between asking for a thread and the worker's first step, when Running is still
  // false. It blocks a second start, and FormDestroy waits for it as well.
  FWorkerPending = true;
  BtnStart->SetEnabled(false);
  try {
    OnRunThread(this, nullptr, [this](TThread* thread, void* pointer) { PrintQueueProc(thread, pointer); });
  } catch (const std::exception& e) {
    // No worker will come: the queue stays as it was and the screen can close.
    FWorkerPending = false;
    UpdateTaskButtons();
    Application->MessageBox(AnsiString("打印任务没有开始: ") + e.what(), Caption(), MB_OK | MB_ICONWARNING);
  }
}

void TZELLedger::BtnStopClick(TObject*) {
  // A start while the worker still finishes its book does nothing; once it has ended the button
  // starts the tasks left.
  BtnStart->SetEnabled(HasWaitingTask());
  // The worker sees the disabled button at its next pass. Running stays true until the worker has
  // really ended.
  BtnStop->SetEnabled(false);
}

void TZELLedger::PrintQueueProc(TThread* AThread, void*) {
  // 1. Only one worker, and none once the screen is closing.
  bool run = false;
  // The flags are tested and set in one call on the user-interface thread, so no click or closing
  // of the form can come between the test and the change. Enabling BtnStop also lets the loop
  // below go on, since it stops when that button is disabled.
  OnUiThread(AThread, [&] {
    FWorkerPending = false;
    if (FClosing || Running) return;
    run = true;
    Running = true;
    BtnStart->SetEnabled(false);
    BtnStop->SetEnabled(true);
  });
  // A worker that was turned away leaves here without touching Running, which may belong to
  // another worker.
  if (!run) return;

  // 2. The queue, one task per pass once the pause after the last one has gone by.
  bool first = true;
  DWORD last = 0;
  for (;;) {
    bool go = false;
    DWORD pause = 0;
    OnUiThread(AThread, [&] {
      // This is asked on every pass, also during the pause between two tasks, so a stop or a new
      // bar position takes effect without waiting for the next print.
      go = BtnStop->Enabled() && HasWaitingTask();
      pause = static_cast<DWORD>(TrackBar->Position()) * 1000;
    });
    if (!go) break;
    // The first task starts without a pause. The unsigned subtraction stays right when the tick
    // counter wraps: from 0xFFFFFF00 to 0x00000100 it gives 0x200, that is 512 milliseconds.
    if (first || static_cast<DWORD>(GetTickCount() - last) > pause) {
      first = false;
      TListItem* task = nullptr;
      _LedgerStruct* book = nullptr;
      // Finding the task and marking it as printing happen in one call. Between two calls the user
      // could delete the task, and the pointers kept here would be dead; once marked, DeleteClick
      // leaves it alone.
      OnUiThread(AThread, [&] {
        task = FirstWaitingTask();
        if (!task) return;
        book = static_cast<_LedgerStruct*>(task->Data);
        SetTaskState(task, ptsPrinting);
      });
      if (task) {
        AnsiString error;
        // Cleared for each task, so the reason of an earlier failure is not charged to this one.
        OutputError = AnsiString();
        try {
          if (book) {
            BuildLedger(OutputTable, OutputSource, OutputQuery, book, true);
            // A result of 0 marks the task as failed when OutputError also holds a reason; a 0
            // without a reason is treated like a finished print.
            if (!OutputToExcel(OutputTable, book, 0, false) && !OutputError.IsEmpty()) error = OutputError;
            RecordPrintedPages(book);
          }
        } catch (const std::exception& e) {
          error = e.what();
        } catch (...) {
          // Exceptions of any type must end here. One that left the loop would skip the block that
          // resets Running, and FormDestroy waits for that flag.
          error = "未知错误";
        }
        // The table is closed after success and failure alike, so the next book does not start on
        // the rows of this one.
        OutputTable->Close();
        OnUiThread(AThread, [&] {
          if (error.IsEmpty())
            DeleteTask(task);
          else
            SetTaskState(task, ptsFailed, error);
        });
        Sleep(500);
        // The time is taken after the print, so the pause runs from the end of one task to the
        // start of the next and a long book does not use it up.
        last = GetTickCount();
      }
    }
    // The queue is looked at about once a second, so the real pause is the chosen one rounded up
    // to the next pass.
    Sleep(1000);
  }

  // 3. and 4. The worker's spreadsheet closed; the screen shows the run has ended.
  CloseWorkerExcel();
  // Running is reset after the spreadsheet has been closed. FormDestroy waits for this flag, so
  // the form and ExcelApp stay alive until the worker has finished with them.
  OnUiThread(AThread, [&] {
    BtnStop->SetEnabled(false);
    Running = false;
    UpdateTaskButtons();
  });
}

void TZELLedger::CloseWorkerExcel() {
  // If no template was opened, ExcelApp still holds the number from FormCreate and the library is
  // not loaded at all.
  if (VarType(ExcelApp) != varDispatch) return;
  HMODULE library = OnLoadLibrary("OleExcelControl.dll");
  if (!library) return;
  // If the library does not export this function the close is skipped, but FreeLibrary below still
  // balances the load.
  if (auto close = reinterpret_cast<TCloseOleExcel>(GetProcAddress(library, "CloseOleExcel"))) {
    bool flag = false;
    try {
      close(&ExcelApp, &flag);
    } catch (...) {
      // Closing is best effort: the queue has ended either way.
    }
  }
  FreeLibrary(library);
}
