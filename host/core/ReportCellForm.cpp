/*
 * Builds the report-cell window and connects its grid to the module's data interface. The
 * constructor lays out the controls and hooks up the events; FormCreate then makes the module
 * screen that the interface calls need, opens the definition table and proposes a period.
 * Definition lines enter and leave the grid through SetReadDataList and GetReadDataList, so
 * loading, saving, picking a code and computing the value share the module's own line format.
 * Complaints of the module collect in FErrors and appear in the result label. The destructor
 * closes the interface before it deletes the screen.
 */
#include "ReportCellForm.h"

#include <sys/stat.h>

#include <fstream>

#include "Host.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

namespace zelhost {

namespace {

// The fields of a definition line that make its posting code, in the code's order.
const char* const CodeFields[] = {"Item", "Sub_Id", "Sec_Id", "Curr_Id"};

// The posting code of the current line: its codes joined by ".", trailing dots cut.
AnsiString PostingCodeOf(TDataSet* definitions) {
  // Empty codes in the middle keep their dots, so each code stays at its position: Item 1001 and
  // Sec_Id 02 alone build "1001..02." and yield "1001..02" once the trailing dot is cut.
  std::string code;
  for (const char* field : CodeFields) {
    if (field != CodeFields[0]) code += '.';
    code += definitions->FieldByName(field)->AsString().Trim();
  }
  while (!code.empty() && code.back() == '.') code.pop_back();
  return code;
}

// Inverse of PostingCodeOf: "1001..02" gives "1001", "" and "02". Trailing codes that were cut are
// missing from the result, so a caller must check its size before indexing.
std::vector<AnsiString> CodesOf(const AnsiString& postingCode) {
  // Starts with one empty code, so back() is valid from the first character and an empty posting
  // code gives one empty entry.
  std::vector<AnsiString> codes(1);
  for (char ch : static_cast<const std::string&>(postingCode)) {
    if (ch == '.')
      codes.emplace_back();
    else
      codes.back() += ch;
  }
  return codes;
}

}  // namespace

// The controls are created with the form as owner, so the raw pointers to them need no delete
// here. The interface calls wait for FormCreate, because HostScreen is still null while this runs.
TReportCellForm::TReportCellForm(TComponent* owner, Host& host, const Module& module)
    : TForm(owner), FHost(host), FModule(module), FData(module.Library()) {
  SetName("ReportCellForm");
  SetFormStyle(fsMDIChild);
  SetCaption("报表单元取数");
  SetBounds(0, 0, 860, 420);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };

  TopPanel = Create<TPanel>(this);
  TopPanel->SetParent(this);
  TopPanel->SetAlign(alTop);
  TopPanel->SetHeight(72);
  // Labels are 16 high and edits 24, so the offset of 4 centres a label on its edit: for top 8 the
  // label spans 12 to 28 and the edit 8 to 32.
  auto label = [this](const char* caption, int left, int top, int width) {
    TLabel* l = Create<TLabel>(this);
    l->SetParent(TopPanel);
    l->SetCaption(caption);
    l->SetBounds(left, top + 4, width, 16);
    return l;
  };
  auto edit = [this](const char* name, int left, int top, int width) {
    TEdit* e = Create<TEdit>(this);
    e->SetName(name);
    e->SetParent(TopPanel);
    e->SetBounds(left, top, width, 24);
    return e;
  };
  auto button = [this](const char* name, const char* caption, int left, int top) {
    TButton* b = Create<TButton>(this);
    b->SetName(name);
    b->SetParent(TopPanel);
    b->SetCaption(caption);
    b->SetBounds(left, top, 80, 26);
    return b;
  };
  YearLabel = label("年度", 8, 8, 36);
  YearEdit = edit("YearEdit", 44, 8, 60);
  MonthsLabel = label("月份", 116, 8, 36);
  FirstMonthEdit = edit("FirstMonthEdit", 152, 8, 40);
  ToLabel = label("至", 198, 8, 20);
  LastMonthEdit = edit("LastMonthEdit", 220, 8, 40);
  CounterLabel = label("对方科目", 276, 8, 64);
  CounterEdit = edit("CounterEdit", 340, 8, 180);
  AllSetsBox = Create<TCheckBox>(this);
  AllSetsBox->SetName("AllSetsBox");
  AllSetsBox->SetParent(TopPanel);
  AllSetsBox->SetCaption("所有帐套");
  AllSetsBox->SetBounds(536, 8, 100, 24);
  FileLabel = label("定义文件", 8, 40, 64);
  FileEdit = edit("FileEdit", 72, 40, 448);
  LoadButton = button("LoadButton", "读入", 536, 39);
  LoadButton->OnClick = [this](TObject* Sender) { LoadButtonClick(Sender); };
  SaveButton = button("SaveButton", "保存", 624, 39);
  SaveButton->OnClick = [this](TObject* Sender) { SaveButtonClick(Sender); };
  ReadButton = button("ReadButton", "取数", 712, 39);
  ReadButton->OnClick = [this](TObject* Sender) { ReadButtonClick(Sender); };
  CodeButton = button("CodeButton", "选择科目", 712, 7);
  CodeButton->OnClick = [this](TObject* Sender) { CodeButtonClick(Sender); };

  BottomPanel = Create<TPanel>(this);
  BottomPanel->SetParent(this);
  BottomPanel->SetAlign(alBottom);
  BottomPanel->SetHeight(30);
  ResultLabel = Create<TLabel>(this);
  ResultLabel->SetName("ResultLabel");
  ResultLabel->SetParent(BottomPanel);
  ResultLabel->SetBounds(8, 7, 820, 16);

  Definitions = Create<TADODataSet>(this);
  Definitions->SetName("Definitions");
  // Hooked up before FormCreate sets HostScreen, so a scroll can arrive without a screen; the
  // handler tests for that.
  Definitions->AfterScroll = [this](TDataSet* DataSet) { DefinitionsAfterScroll(DataSet); };
  DefinitionSource = Create<TDataSource>(this);
  DefinitionSource->SetDataSet(Definitions);
  DefinitionGrid = Create<TDBGridEh>(this);
  DefinitionGrid->SetName("DefinitionGrid");
  DefinitionGrid->SetParent(this);
  DefinitionGrid->SetAlign(alClient);
  DefinitionGrid->SetUseMultiTitle(true);
  DefinitionGrid->SetDataSource(DefinitionSource);
  DefinitionGrid->OnColEnter = [this](TObject*) { FData.SetColumnsState(DefinitionGrid); };
}

// HostScreen is null when FormCreate did not get as far as making it, and then there is nothing to
// close. Otherwise the order matters: the interface is closed while grid and screen still exist,
// and the host is told before the pointer becomes invalid.
TReportCellForm::~TReportCellForm() {
  if (HostScreen) {
    FData.CloseReportInterface(DefinitionGrid);
    FHost.ScreenGone(HostScreen);
    delete HostScreen;
  }
}

// The screen comes first, because each FData call here takes it. An Exception leaves the window
// without a usable definition table.
void TReportCellForm::FormCreate(TObject*) {
  HostScreen = FModule.Library().Require<TNewUserFormFunc>("NewUserForm")(this);
  // The module's complaints about a cell show in this window, beside the value they concern.
  HostScreen->OnShowError = [this](TObject*, const AnsiString& message) { FErrors.push_back(message); };
  if (!FData.OpenReportInterface(HostScreen, DefinitionGrid)) throw Exception("报表单元的定义表无法打开");
  // A lock older than the first balances gives way to the year the books start in.
  int period = FData.GetCurrentMonth(HostScreen, AnsiString());
  // The period counts months from year 0 with January as remainder 0: 24290 / 12 is 2024 and 24290
  // % 12 + 1 is 3, so March 2024.
  int year = period / 12, month = period % 12 + 1;
  if (int start = FData.GetStartYear(HostScreen); year < start) {
    year = start;
    month = 1;
  }
  YearEdit->SetText(IntToStr(year));
  FirstMonthEdit->SetText("1");
  LastMonthEdit->SetText(IntToStr(month));
}

// Lets the user pick a posting code, writes its parts into the current line and reloads the grid
// through the module. An empty grid opens the dialog without a starting code.
void TReportCellForm::CodeButtonClick(TObject*) {
  if (!Definitions->Active()) return;
  AnsiString chosen =
      FData.GetItemCoding(HostScreen, Definitions->IsEmpty() ? AnsiString() : PostingCodeOf(Definitions), false);
  if (chosen.IsEmpty()) return;  // cancelled
  std::vector<AnsiString> codes = CodesOf(chosen);
  if (Definitions->IsEmpty())
    Definitions->Append();
  else
    Definitions->Edit();
  // Fields beyond the chosen code are cleared, so nothing of the old code survives: choosing
  // "1001.01" empties Sec_Id and Curr_Id.
  for (size_t i = 0; i < std::size(CodeFields); ++i)
    Definitions->FieldByName(CodeFields[i])->SetAsString(i < codes.size() ? codes[i] : AnsiString());
  Definitions->Post();
  // Read back through the module, which fills the names of the codes.
  int row = Definitions->RecNo();
  TStringList lines;
  FData.GetReadDataList(Definitions, &lines);
  FData.SetReadDataList(Definitions, &lines);
  // The reload replaces the lines, so the remembered row is selected again, provided that it still
  // lies within the new record count.
  if (row >= 1 && row <= Definitions->RecordCount()) Definitions->SetRecNo(row);
  ShowResult("科目: " + chosen);
}

std::vector<AnsiString> TReportCellForm::Lines() const {
  TStringList list;
  FData.GetReadDataList(Definitions, &list);
  std::vector<AnsiString> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

void TReportCellForm::ShowResult(const AnsiString& text) { ResultLabel->SetCaption(text); }

// Fills `lines` only after the whole file has been read and accepted; every refusal throws before
// that and leaves them as they were.
void LoadCellFile(const AnsiString& file, TStrings& lines) {
  const AnsiString name = "定义文件 \"" + CutForMessage(file) + "\"";
  const AnsiString tooLarge =
      name + " 超过 " + IntToStr(MaxCellFileBytes / (1024 * 1024)) + " MB, 不是单元定义文件, 没有读取";
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) throw Exception(name + " 不存在或无法访问");
  if (S_ISDIR(st.st_mode)) throw Exception(name + " 是文件夹");
  // Only a regular file has a size worth testing up front. Devices and pipes get past this and are
  // stopped by the count in the read loop.
  if (S_ISREG(st.st_mode) && st.st_size > MaxCellFileBytes) throw Exception(tooLarge);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception(name + " 无法打开");
  std::string text;
  char buffer[64 * 1024];
  // The last block is usually shorter than the buffer, which makes read() fail although bytes
  // arrived; gcount() keeps them. The next pass reads nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (static_cast<long long>(text.size()) > MaxCellFileBytes) throw Exception(tooLarge);
  }
  // A read error ends the loop just as the end of the file does; without this test a truncated
  // text would pass as complete.
  if (in.bad()) throw Exception(name + " 读取时出错");
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  lines.SetText(AnsiString(std::move(text)));
}

// The file goes into a local list first, so a failed load shows its reason and leaves the grid's
// lines alone. The number reported is that of the lines in the file.
void TReportCellForm::LoadButtonClick(TObject*) {
  AnsiString file = FileEdit->Text().Trim();
  if (file.IsEmpty()) return ShowResult("请先填写定义文件的名称");
  TStringList list;
  try {
    LoadCellFile(file, list);
  } catch (const Exception& e) {
    return ShowResult(e.Message);
  }
  FData.SetReadDataList(Definitions, &list);
  ShowResult("已读入 " + IntToStr(list.Count()) + " 行");
}

void TReportCellForm::SaveButtonClick(TObject*) {
  AnsiString file = FileEdit->Text().Trim();
  if (file.IsEmpty()) return ShowResult("请先填写定义文件的名称");
  TStringList list;
  for (const AnsiString& line : Lines()) list.Add(line);
  try {
    list.SaveToFile(file);
  } catch (const Exception& e) {
    return ShowResult("无法保存 " + file + ": " + e.Message);
  }
  ShowResult("已保存 " + IntToStr(list.Count()) + " 行到 " + file);
}

void TReportCellForm::ReadButtonClick(TObject*) {
  int year = 0, first = 0, last = 0;
  if (!TryStrToInt(YearEdit->Text().Trim(), year) || !TryStrToInt(FirstMonthEdit->Text().Trim(), first) ||
      !TryStrToInt(LastMonthEdit->Text().Trim(), last))
    return ShowResult("年度和月份必须是整数");
  AnsiString text;
  for (const AnsiString& line : Lines()) text += line + "\n";
  // Complaints from earlier calls must go first, or an old one would be shown in place of the new
  // value.
  FErrors.clear();
  Currency value =
      FData.ReadModuleValue(HostScreen, year, first, last, text, CounterEdit->Text(), AllSetsBox->Checked() ? 2 : 0);
  // A complaint outranks the returned value, and the first one is shown when there are several.
  if (!FErrors.empty()) return ShowResult(FErrors.front());
  ShowResult("单元值: " + CellValueText(value));
}

void TReportCellForm::DefinitionsAfterScroll(TDataSet*) {
  if (HostScreen) FData.SetColumnsState(DefinitionGrid);
}

}  // namespace zelhost
