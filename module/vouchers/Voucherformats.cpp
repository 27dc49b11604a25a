// The voucher screen: its form, creation, modes and rights, the enabling of its commands, the day
// picker and the key handling of the grid and the header editors.
#include "vouchers/Voucherformats.h"

#include "accounts/Itemdialogs.h"
#include "shared/Formpanels.h"
#include "shared/Keypresses.h"
#include "vcl/Application.h"
#include "vcl/Clipboard.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Todaydialogs.h"
#include "vouchers/Voucheropens.h"
#include "winapi/Keyboard.h"

TVoucherFormat* _VoucherFormat = nullptr;

namespace {

// The owner frees the component and the parent displays it, so the two are passed separately. A
// null parent leaves the component unplaced.
template <class T>
T* Make(TComponent* owner, const char* name, TWinControl* parent) {
  T* c = Create<T>(owner);
  c->SetName(name);
  if (parent) c->SetParent(parent);
  return c;
}

TLabel* MakeLabel(TComponent* owner, const char* name, TWinControl* parent, const char* caption, int left, int top) {
  TLabel* label = Make<TLabel>(owner, name, parent);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

TSpeedButton* MakeSpeedButton(TComponent* owner, const char* name, TWinControl* parent, const char* caption,
                              const char* hint, const TRect& bounds) {
  TSpeedButton* button = Make<TSpeedButton>(owner, name, parent);
  button->SetCaption(caption);
  // An empty hint leaves the button without a tooltip, as for BtnSelDate.
  if (*hint) {
    button->SetHint(hint);
    button->SetShowHint(true);
  }
  button->SetBoundsRect(bounds);
  button->Flat = true;
  return button;
}

TMenuItem* MakeMenuItem(TComponent* owner, TPopupMenu* menu, const char* name, const char* caption, int tag) {
  TMenuItem* item = Create<TMenuItem>(owner);
  item->SetName(name);
  item->SetCaption(caption);
  item->Tag = tag;
  // The caption must be set before this test, because a caption of "-" is what makes an item a
  // separator. The other items share one radio group, so checking one clears the rest.
  if (item->IsLine() == false) {
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
  }
  menu->Items()->Add(item);
  return item;
}

}  // namespace

TVoucherFormat::TVoucherFormat(TComponent* Owner) : TZELDataEdit(Owner) {
  SetName("VoucherFormat");
  SetCaption("VoucherFormat");
  SetBounds(0, 0, 780, 520);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };

  auto click = [this](void (TVoucherFormat::*handler)(TObject*)) {
    return [this, handler](TObject* Sender) { (this->*handler)(Sender); };
  };
  auto bindEditor = [this](TWinControl* editor) {
    editor->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
      WinControlKeyDown(Sender, Key, Shift);
    };
    editor->OnKeyUp = [this](TObject* Sender, WORD& Key, TShiftState Shift) { WinControlKeyUp(Sender, Key, Shift); };
    editor->OnEnter = [this](TObject* Sender) { WinControlEnter(Sender); };
  };

  // Title bar.
  PanelTitle = MakePanel(this, "PanelTitle", this, alTop, 48);
  PanelTitle->SetCaption("记帐凭证");
  PanelTitle->Font()->SetSize(16);
  BtnPrinter = MakeSpeedButton(this, "BtnPrinter", PanelTitle, "打印", "打印", Rect(8, 12, 32, 36));
  BtnPreview = MakeSpeedButton(this, "BtnPreview", PanelTitle, "预览", "预览", Rect(34, 12, 58, 36));
  for (TSpeedButton* b : {BtnPrinter, BtnPreview}) {
    b->SetEnabled(false);
    b->SetVisible(false);
    b->OnClick = click(&TVoucherFormat::BtnPrinterClick);
  }
  BevelLine = Make<TBevel>(this, "BevelLine", PanelTitle);
  BevelLine->SetShape(bsBottomLine);
  BevelLine->SetBounds(270, 38, 240, 4);
  PanelButton = MakePanel(this, "PanelButton", PanelTitle, alRight, 104);
  FirstButton = MakeSpeedButton(this, "FirstButton", PanelButton, "|<", "首份", Rect(2, 12, 26, 36));
  PriorButton = MakeSpeedButton(this, "PriorButton", PanelButton, "<", "上一份", Rect(28, 12, 52, 36));
  NextButton = MakeSpeedButton(this, "NextButton", PanelButton, ">", "下一份", Rect(54, 12, 78, 36));
  LastButton = MakeSpeedButton(this, "LastButton", PanelButton, ">|", "未份", Rect(80, 12, 104, 36));
  FirstButton->OnClick = click(&TVoucherFormat::FirstButtonClick);
  PriorButton->OnClick = click(&TVoucherFormat::PriorButtonClick);
  NextButton->OnClick = click(&TVoucherFormat::NextButtonClick);
  LastButton->OnClick = click(&TVoucherFormat::LastButtonClick);
  for (TSpeedButton* b : {FirstButton, PriorButton, NextButton, LastButton}) b->SetEnabled(false);

  // Date and number bar.
  PanelHandle = MakePanel(this, "PanelHandle", this, alTop, 28);
  PanelDate = Make<TPanel>(this, "PanelDate", PanelHandle);
  PanelDate->SetCaption(AnsiString());
  PanelDate->SetBevelOuter(bvNone);
  PanelDate->SetBounds(0, 2, 240, 24);
  LabelDate = MakeLabel(this, "LabelDate", PanelDate, "凭证日期:", 4, 5);
  V_Year = MakeLabel(this, "V_Year", PanelDate, "", 72, 5);
  LabelYear = MakeLabel(this, "LabelYear", PanelDate, "年", 104, 5);
  V_Month = MakeLabel(this, "V_Month", PanelDate, "", 122, 5);
  LabelMonth = MakeLabel(this, "LabelMonth", PanelDate, "月", 140, 5);
  V_Day = MakeLabel(this, "V_Day", PanelDate, "", 158, 5);
  LabelDay = MakeLabel(this, "LabelDay", PanelDate, "日", 176, 5);
  BtnSelDate = MakeSpeedButton(this, "BtnSelDate", PanelDate, "...", "", Rect(196, 1, 218, 23));
  BtnSelDate->SetVisible(false);
  BtnSelDate->OnClick = click(&TVoucherFormat::BtnSelDateClick);
  PanelNumber = MakePanel(this, "PanelNumber", PanelHandle, alRight, 160);
  VouNumber = MakeLabel(this, "VouNumber", PanelNumber, "凭证号:", 4, 7);
  ForShort = MakeLabel(this, "ForShort", PanelNumber, "", 60, 7);
  V_VouNumber = MakeLabel(this, "V_VouNumber", PanelNumber, "", 100, 7);

  // Header bar.
  PanelExcerpta = MakePanel(this, "PanelExcerpta", this, alTop, 30);
  Transactor = MakeLabel(this, "Transactor", PanelExcerpta, "业务经办:", 8, 8);
  V_Transactor = Make<TDBComboBoxEh>(this, "V_Transactor", PanelExcerpta);
  V_Transactor->SetBounds(72, 4, 130, 22);
  V_Transactor->SetMaxLength(16);
  Excerpta = MakeLabel(this, "Excerpta", PanelExcerpta, "摘要:", 220, 8);
  V_Excerpta = Make<TDBComboBoxEh>(this, "V_Excerpta", PanelExcerpta);
  V_Excerpta->SetBounds(260, 4, 500, 22);
  V_Excerpta->SetMaxLength(40);
  for (TDBComboBoxEh* box : {V_Transactor, V_Excerpta}) {
    box->SetReadOnly(true);
    box->EditButton()->SetVisible(false);
    box->SetTabStop(true);
    box->OnChange = click(&TVoucherFormat::WinControlChange);
    bindEditor(box);
  }

  // The grid's panel and the buttons the host's toolbar shows.
  GridPanel = MakePanel(this, "GridPanel", this, alClient, 0);
  KeepButton = MakeSpeedButton(this, "KeepButton", GridPanel, "记帐", "记帐", Rect(0, 0, 40, 24));
  SaveMacro = MakeSpeedButton(this, "SaveMacro", GridPanel, "存宏", "存宏", Rect(40, 0, 80, 24));
  ReadMacro = MakeSpeedButton(this, "ReadMacro", GridPanel, "取宏", "取宏", Rect(80, 0, 120, 24));
  KeepButton->OnClick = click(&TVoucherFormat::KeepButtonClick);
  SaveMacro->OnClick = click(&TVoucherFormat::SaveMacroClick);
  ReadMacro->OnClick = click(&TVoucherFormat::ReadMacroClick);
  for (TSpeedButton* b : {KeepButton, SaveMacro, ReadMacro}) {
    b->SetVisible(false);
    b->SetEnabled(false);
  }

  // Bottom bar.
  PanelBottom = MakePanel(this, "PanelBottom", this, alBottom, 34);
  Label2 = MakeLabel(this, "Label2", PanelBottom, "附原始凭证", 8, 10);
  V_Original = Make<TDBNumberEditEh>(this, "V_Original", PanelBottom);
  V_Original->SetBounds(80, 6, 64, 22);
  V_Original->DecimalPlaces = 0;
  V_Original->MinValue = 0;
  V_Original->MaxValue = 9999;
  V_Original->EditButton()->SetStyle(ebsUpDownEh);
  V_Original->EditButton()->SetVisible(false);
  V_Original->SetValue(Variant(0));
  V_Original->SetReadOnly(true);
  V_Original->SetTabStop(true);
  V_Original->OnChange = click(&TVoucherFormat::WinControlChange);
  bindEditor(V_Original);
  Label5 = MakeLabel(this, "Label5", PanelBottom, "张", 148, 10);
  BtnSave = Make<TButton>(this, "BtnSave", PanelBottom);
  BtnSave->SetCaption("存盘");
  BtnSave->SetBounds(180, 5, 75, 24);
  BtnSave->SetEnabled(false);
  BtnSave->SetVisible(false);
  BtnSave->OnClick = click(&TVoucherFormat::BtnSaveClick);
  PanelMans = MakePanel(this, "PanelMans", PanelBottom, alRight, 240);
  EditMan = MakeLabel(this, "EditMan", PanelMans, "录入:", 8, 10);
  Edit_Man = MakeLabel(this, "Edit_Man", PanelMans, "", 44, 10);
  KeepMan = MakeLabel(this, "KeepMan", PanelMans, "记帐:", 124, 10);
  Keep_Man = MakeLabel(this, "Keep_Man", PanelMans, "", 160, 10);

  PanelLeft = MakePanel(this, "PanelLeft", this, alLeft, 8);
  PanelRight = MakePanel(this, "PanelRight", this, alRight, 8);

  // The focus runs through the header, the grid, the attachments and the save button.
  PanelTitle->SetTabOrder(0);
  PanelHandle->SetTabOrder(1);
  PanelExcerpta->SetTabOrder(2);
  GridPanel->SetTabOrder(3);
  PanelBottom->SetTabOrder(4);
  V_Transactor->SetTabOrder(0);
  V_Excerpta->SetTabOrder(1);
  V_Original->SetTabOrder(0);
  BtnSave->SetTabOrder(1);

  // The automatic amounts of a line.
  SelectAutoData = Create<TPopupMenu>(this);
  SelectAutoData->SetName("SelectAutoData");
  SelectAutoData->AutoPopup = false;
  UserInput = MakeMenuItem(this, SelectAutoData, "UserInput", "[手工输入]  (&0)", 0);
  mLine1 = MakeMenuItem(this, SelectAutoData, "mLine1", "-", 0);
  VoucherBalance = MakeMenuItem(this, SelectAutoData, "VoucherBalance", "凭证差额  (&9)", 127);
  mLine2 = MakeMenuItem(this, SelectAutoData, "mLine2", "-", 0);
  ItemBalance = MakeMenuItem(this, SelectAutoData, "ItemBalance", "总帐科目余额  (&1)", 1);
  SubItemBalance = MakeMenuItem(this, SelectAutoData, "SubItemBalance", "明细科目余额  (&2)", 2);
  SectionBalance = MakeMenuItem(this, SelectAutoData, "SectionBalance", "分类余额  (&3)", 3);
  SubSecBalance = MakeMenuItem(this, SelectAutoData, "SubSecBalance", "明细科目、分类余额  (&4)", 4);
  mLine3 = MakeMenuItem(this, SelectAutoData, "mLine3", "-", 0);
  CurrencyBalance = MakeMenuItem(this, SelectAutoData, "CurrencyBalance", "币种余额  (&5)", 5);
  ExchangeBalance = MakeMenuItem(this, SelectAutoData, "ExchangeBalance", "汇兑损益  (&6)", 6);
  UserInput->SetChecked(true);
  for (TMenuItem* item : {UserInput, VoucherBalance, ItemBalance, SubItemBalance, SectionBalance, SubSecBalance,
                          CurrencyBalance, ExchangeBalance})
    item->OnClick = click(&TVoucherFormat::SelectDataMenu);

  // The grid's events: this screen's key handler replaces the base's, and a mouse-up opens the
  // automatic amounts.
  DataGrid->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { DataGridKeyDown(Sender, Key, Shift); };
  DataGrid->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    DataGridMouseUp(Sender, Button, Shift, X, Y);
  };
}

TVoucherFormat::~TVoucherFormat() = default;

// Prepares the state in an order that later steps rely on: the mode decides which rights are
// granted unasked, the rights decide which buttons go to the host's toolbar, and the mode again
// decides whether the dialogs exist. The form name must be final by now.
void TVoucherFormat::FormCreate(TObject* Sender) {
  // 1. The mode from the form name.
  if (SameText(Name(), "VoucherEdit")) {
    Mode = 1;
    BtnSave->SetVisible(true);
  } else if (SameText(Name(), "VoucherKeep")) {
    Mode = 2;
  } else if (SameText(Name(), "VoucherQuery")) {
    Mode = 3;
  } else {
    // A name other than the three above gives the view, which gets no selection dialog and no day
    // picker.
    Mode = 0;
  }

  // 2. Rights; a screen the host has no record of runs without any.
  CanEdit = false;
  CanKeep = false;
  CanDelete = false;
  if (OnGetEntry(this)) {
    // The mode is tested first, so entry mode grants editing and posting mode grants posting
    // without asking the host. Erasing has no such exception and is asked for in every mode.
    CanEdit = Mode == 1 || OnCheckRight(this, "Edit", "编辑");
    CanKeep = Mode == 2 || OnCheckRight(this, "Keep", "记帐");
    CanDelete = OnCheckRight(this, "Delete", "删除");
    // The handler names are read just for a screen the host knows; otherwise HandlerList stays as
    // it was.
    ReadHandlerList(0);
  }

  // 3. The grid base.
  TZELDataEdit::FormCreate(Sender);

  // 4. The menu's pictures are the host's.
  (void)OnGetImages();

  // 5. No voucher open yet.
  Vou_No = 0;
  EditCount = 0;
  KeepCount = 0;
  ItemRule = 0;
  AutoRow = 0;
  MacroFilter = false;
  MinDay = 1;
  MaxDay = 31;
  // Both pointers are cleared first because the view skips step 10. BtnSelDateClick and
  // FormDestroy then meet a null pointer and not a stale one.
  OpenDialog = nullptr;
  TodayDialog = nullptr;
  ItemList = std::make_unique<TStringList>();

  // 6. Layout.
  PanelDate->SetLeft((PanelHandle->Width() - PanelDate->Width()) / 2 + 10);
  BevelLine->SetLeft((PanelTitle->Width() - BevelLine->Width()) / 2);
  // The editor starts at 260, so taking off 270 leaves a margin of 10 on the right: a panel 770
  // wide gives an editor of 500.
  V_Excerpta->SetWidth(PanelExcerpta->Width() - 270);

  // 7., 8. The entering user and the grid in its panel.
  Edit_Man->SetCaption(OnGetLogonName());
  // The grid is moved into GridPanel once the base's FormCreate has run, and then fills the panel.
  DataGrid->SetParent(GridPanel);
  DataGrid->SetAlign(alClient);

  // 9. The screen's own buttons on the host's toolbar.
  if (CanKeep) OnAddUserButton(KeepButton);
  if (CanEdit) {
    OnAddUserButton(SaveMacro);
    OnAddUserButton(ReadMacro);
  } else {
    // Without the right to edit, the handler set in the constructor is taken off again, so a click
    // in the grid cannot open the automatic amounts.
    DataGrid->OnMouseUp = nullptr;
  }

  // 10. The selection dialog and the day picker (not in view mode).
  if (Mode >= 1 && Mode <= 3) {
    OpenDialog = Create<TVoucherOpen>(this);
    // Prepare must come before the three reads below, which take the counters and the number from
    // the dialog's own controls. A text that is no number counts as 0.
    OpenDialog->Prepare(Mode);
    EditCount = IntOfText(OpenDialog->LabelEdit->Caption(), 0);
    KeepCount = IntOfText(OpenDialog->LabelKeep->Caption(), 0);
    Vou_No = IntOfText(OpenDialog->VouNumber->Text(), 0);
    OnToolButton(this, tbOpen, true);
    TodayDialog = Create<TTodayDialog>(this);
    // The callback captures this form. FormDestroy deletes the picker, so the callback does not
    // outlive the screen.
    TodayDialog->OnSelectDay = [this](int day) { DayChanged(day); };
    // The picker's caption takes its words from this form's labels, so a changed label text shows
    // in both places.
    TodayDialog->YearText = LabelYear->Caption();
    TodayDialog->MonthText = LabelMonth->Caption();
  }
}

// Deletes the dialogs ahead of the owner's own clean-up. A component deleted early leaves its
// owner's list, so it is not freed twice, and the cleared pointers keep later calls from reaching
// it. The base is cleaned up last.
void TVoucherFormat::FormDestroy(TObject* Sender) {
  delete TodayDialog;
  TodayDialog = nullptr;
  delete OpenDialog;
  OpenDialog = nullptr;
  ItemList.reset();
  TZELDataEdit::FormDestroy(Sender);
}

// Grouping by Handlers gives one row for each stored name, and Rec_No = 1 limits the search to the
// first line of each voucher. The names replace the old HandlerList even when the query fails,
// which leaves the list empty.
void TVoucherFormat::ReadHandlerList(int step) {
  // The form is the owner, but the unique_ptr frees the query on leaving the method, also when an
  // exception is raised.
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(this));
  query->SetConnectionString(OnGetConnection());
  query->SQL()->Add("SELECT Handlers, COUNT(*) AS rCount FROM QM_A_BOOKS");
  query->SQL()->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  query->SQL()->Add("AND Rec_No = 1");
  query->SQL()->Add("GROUP BY Handlers");
  TStringList list;
  if (OnOpenDataSet(query.get())) {
    for (query->First(); !query->Eof(); query->Next()) {
      // When the host's loop service answers false the reading stops, and the names read so far
      // are kept.
      if (!OnLoopStep(step)) break;
      AnsiString handler = query->FieldByName("Handlers")->AsString().Trim();
      // Blank handlers are left out, so the offered list has no empty line.
      if (!handler.IsEmpty()) list.Add(handler);
    }
  }
  query->Close();
  HandlerList = list.Text();
}

// Trims first because StrToIntDef refuses trailing blanks: "12 " gives 12, while an empty text
// gives def.
int TVoucherFormat::IntOfText(const AnsiString& text, int def) { return StrToIntDef(text.Trim(), def); }

int TVoucherFormat::OriginalCount() const {
  Variant value = V_Original->Value();
  // An emptied editor holds a blank value, which is turned into 0 here before any conversion to an
  // integer is tried.
  return value.IsBlank() ? 0 : value.AsInteger();
}

bool TVoucherFormat::PeriodIsOpen() const { return PeriodOpen(LockPeriod, Year, Month); }

// Walks the grid's lines until one satisfies the rule, then puts the current line back.
// UpdateToolButtons calls it on each refresh, so the walk must leave no trace on the screen.
bool TVoucherFormat::MeetsItemRule() {
  // A rule without accounts counts as none.
  bool rule = ItemRule == 0 || !ItemList || ItemList->Count() == 0;
  // With no rule to meet the answer is true even for a closed table; with a rule, a closed table
  // fails it.
  if (rule || !GridDataSet->Active()) return rule;
  // A listed account must stand on the side the rule asks for.
  TControlsHold controls(GridDataSet);
  // Holds ScrollLocked for the length of the walk, so that moving through the rows does not count
  // as the user's scrolling. Both holds end by themselves when the method returns.
  TFlagHold scroll(ScrollLocked, true);
  TBookmark current = GridDataSet->GetBookmark();
  for (GridDataSet->First(); !GridDataSet->Eof() && !rule; GridDataSet->Next()) {
    AnsiString item = GridDataSet->FieldByName("Item")->AsString();
    bool listed = false;
    // Account codes are compared without regard to case, and the search ends at the first match.
    for (int i = 0; i < ItemList->Count() && !listed; ++i) listed = SameText(ItemList->Strings(i), item);
    if (!listed) continue;
    // A listed account on the wrong side does not end the search. Under rule 1 a listed line with
    // DBAmount 0 is passed over, and a later listed line with DBAmount 50 still meets the rule.
    if (ItemRule == 1)
      rule = !GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero();
    else if (ItemRule == 2)
      rule = !GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero();
    else
      rule = true;
  }
  // The walk may have stopped on another line, or at the end of the table, so the line the user
  // was on is restored if its bookmark still holds.
  if (GridDataSet->BookmarkValid(current)) GridDataSet->GotoBookmark(current);
  return rule;
}

// Works out every command's state afresh from the flags and the lines. Callers must therefore set
// Modified and the other flags before calling it, as DayChanged does.
void TVoucherFormat::UpdateToolButtons() {
  // 1. to 3. The lines, and the kind's account rule when there are lines to judge.
  bool lines = GridDataSet->Active() && !V_Excerpta->Text().IsEmpty() && GridDataSet->RecordCount() >= 2;
  // The account rule is judged just when there are at least two lines and a summary, which spares
  // the walk through the table otherwise.
  bool rule = lines && MeetsItemRule();
  // 4. Save.
  bool save = CanEdit && Balanced && lines && Modified && rule && !DataGrid->ReadOnly();
  // The form's own button and the host's save command get the same value, so they cannot disagree.
  BtnSave->SetEnabled(save);
  OnToolButton(this, tbSave, save);
  // 5. Printing.
  bool print = Balanced && lines && rule && OnCheckTemplate(FormatFile);
  OnToolButton(this, tbPrinter, print);
  OnToolButton(this, tbPreview, print);
  // 6. Posting: only the next voucher in number order.
  bool keep = CanKeep && Balanced && lines && rule && !Keeped && Vou_No == KeepCount + 1 && PeriodIsOpen();
  // With KeepCount at 4, voucher 5 can be posted and voucher 6 has to wait until 5 is done.
  OnToolButton(KeepButton, tbUserButton, keep);
  // 7. Template.
  OnToolButton(SaveMacro, tbUserButton, lines && rule);
}

void TVoucherFormat::AfterBalanced() { FocusEditor(V_Original); }

// SetFocus raises an exception on a control that cannot take the focus, for example before the
// form is shown. In that case the control is made the active one, which gets the focus when the
// form appears.
void TVoucherFormat::FocusEditor(TWinControl* control) {
  if (control->CanFocus() && Showing())
    control->SetFocus();
  else
    SetActiveControl(control);
}

void TVoucherFormat::BtnSelDateClick(TObject*) {
  // The view has no picker, so there is nothing to open.
  if (!TodayDialog) return;
  // Lines up the right edges of picker and button, 3 pixels below the button. With a button 22
  // wide and a picker 176 wide, the left edge lies at 22 - 176 = -154 from the button, and
  // ClientToScreen turns that into screen coordinates.
  TPoint position =
      BtnSelDate->ClientToScreen(Point(BtnSelDate->Width() - TodayDialog->Width(), BtnSelDate->Height() + 3));
  // An empty day label gives 0, which marks no day as chosen.
  TodayDialog->ShowMonth(Year, Month, position, IntOfText(V_Day->Caption(), 0), MinDay, MaxDay);
  BtnSelDate->SetDown(false);
}

void TVoucherFormat::DayChanged(int day) {
  // Picking the day already shown is no change and must not mark the voucher as modified.
  if (day == IntOfText(V_Day->Caption(), 0)) return;
  V_Day->SetCaption(IntToStr(day));
  Modified = true;
  UpdateToolButtons();
}

// The base handles the key first, and the tests below look at the key and the line as it leaves
// them. Up on the first line then goes back to the summary. Down on the last line goes on to the
// attachment count, but just when there are two or more lines and the sums agree; otherwise the
// focus stays in the grid.
void TVoucherFormat::DataGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  TZELDataEdit::DataGridKeyDown(Sender, Key, Shift);
  if (!GridDataSet->Active()) return;
  if (Key == VK_UP && GridDataSet->RecNo() == 1) {
    FocusEditor(V_Excerpta);
  } else if (Key == VK_DOWN && GridDataSet->RecNo() == GridDataSet->RecordCount() && GridDataSet->RecordCount() >= 2 &&
             SumsAgree()) {
    FocusEditor(V_Original);
  }
}

// Lets the keys move between editors as if they were cells. Up goes back, Down and Enter go on,
// Left goes back from the start of the text, and Right goes on from its end. With Shift held, Left
// and Right stay in the editor for selecting text.
void TVoucherFormat::WinControlKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  auto* editor = dynamic_cast<TCustomEdit*>(Sender);
  if (!editor) return;
  bool original = Sender == V_Original;
  // The change an arrow key makes in the editor does not count as the user's.
  if (Key == VK_UP || Key == VK_DOWN) editor->Tag = -1;
  if (Key == VK_UP) {
    // The up-down editor steps the count itself on an arrow key, so the step is undone in advance:
    // Up turns 3 into 2 and the editor brings it back to 3. At the maximum the editor cannot step
    // up, so nothing is taken off.
    if (original && !V_Original->ReadOnly() && OriginalCount() < V_Original->MaxValue)
      V_Original->SetValue(Variant(OriginalCount() - 1));
    PressShiftTabKey();
  } else if (Key == VK_DOWN || Key == VK_RETURN) {
    // The same in the other direction: Down first adds one, except at the minimum. Enter does not
    // step the count, so it is left out.
    if (original && Key == VK_DOWN && !V_Original->ReadOnly() && OriginalCount() > V_Original->MinValue)
      V_Original->SetValue(Variant(OriginalCount() + 1));
    PressTabKey();
  } else if (Key == VK_LEFT && !Shift.Contains(ssShift) && editor->SelStart() == 0) {
    PressShiftTabKey();
  } else if (Key == VK_RIGHT && !Shift.Contains(ssShift) && editor->SelStart() >= editor->Text().Length()) {
    PressTabKey();
  }
}

// The release goes to the control that has the focus by then, which may be the next editor.
// WinControlEnter therefore clears the mark as well.
void TVoucherFormat::WinControlKeyUp(TObject* Sender, WORD& Key, TShiftState) {
  // The arrow key's own change is over once it is released: later changes count again.
  if (Key == VK_UP || Key == VK_DOWN)
    if (auto* editor = dynamic_cast<TComponent*>(Sender)) editor->Tag = 0;
}

void TVoucherFormat::WinControlChange(TObject* Sender) {
  auto* editor = dynamic_cast<TComponent*>(Sender);
  // Tag is -1 while an arrow key is at work, so the steps that WinControlKeyDown causes do not
  // mark the voucher as modified.
  if (editor && editor->Tag == 0) Modified = true;
  // Runs for uncounted changes too once the voucher is modified, because the summary's text is
  // itself a condition for saving.
  if (Modified) UpdateToolButtons();
}

void TVoucherFormat::WinControlEnter(TObject* Sender) {
  auto* editor = dynamic_cast<TCustomEdit*>(Sender);
  if (!editor) return;
  if (editor->ReadOnly()) {
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    AnsiString saved;
    if (clipboard->HasFormat(CF_TEXT)) {
      saved = clipboard->AsText();
      clipboard->Clear();
    }
    keybd_event(VK_LCONTROL, 0, 0, 0);
    keybd_event('V', 0, 0, 0);
    keybd_event('V', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_LCONTROL, 0, KEYEVENTF_KEYUP, 0);
    if (!saved.IsEmpty()) clipboard->SetAsText(saved);
    clipboard->Close();
  }
  // Clears a mark that may remain from an arrow key which moved the focus away before it was
  // released; otherwise the user's next typing here would not count as a change.
  editor->Tag = 0;
}
