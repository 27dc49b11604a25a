// The voucher screen itself: its form, the modes from the form name and the rights, when its
// commands are offered, the view mode as other screens use it, the keys of the grid and the
// header editors, the clipboard step and the day picker.
#include "accounts/Itemdialogs.h"
#include "module/voucherscreen/ScreenFixture.h"
#include "vcl/Application.h"
#include "vcl/Clipboard.h"
#include "vouchers/Todaydialogs.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucheropens.h"
#include "vouchers/Voucherquerys.h"
#include "vouchers/Voucherviews.h"
#include "winapi/Keyboard.h"

namespace vstest {
namespace {

// Gives these tests a suite name of their own for the instantiation at the end of the file. It
// adds nothing to the base, so each test starts from the fresh tables, accounts and voucher kinds
// that the shared SetUp makes.
class VoucherForm : public VoucherScreenTest {};

// Looks at an entry screen straight after its launch, before a voucher is opened, so the states
// checked here are the starting ones. Captions are looked up by component name, which means that
// renaming a component fails this test as well.
TEST_P(VoucherForm, FormDescription) {
  auto* screen = Launch<TVoucherEdit>(VoucherEditForm);
  struct Caption {
    const char* component;
    const char* caption;
  };
  const Caption captions[] = {
      {"LabelDate", "凭证日期:"}, {"LabelYear", "年"},         {"LabelMonth", "月"},     {"LabelDay", "日"},
      {"VouNumber", "凭证号:"},   {"Transactor", "业务经办:"}, {"Excerpta", "摘要:"},    {"KeepButton", "记帐"},
      {"SaveMacro", "存宏"},      {"ReadMacro", "取宏"},       {"Label2", "附原始凭证"}, {"Label5", "张"},
      {"BtnSave", "存盘"},        {"EditMan", "录入:"},        {"KeepMan", "记帐:"},
  };
  for (const Caption& c : captions) {
    // A missing component and one that is no control both end up as null here. The assertion that
    // follows must stop the test, because the caption is read through this pointer.
    auto* control = dynamic_cast<TControl*>(screen->FindComponent(c.component));
    ASSERT_TRUE(control) << c.component;
    EXPECT_EQ(control->Caption(), c.caption) << c.component;
  }
  EXPECT_EQ(screen->FirstButton->Hint(), "首份");
  EXPECT_EQ(screen->PriorButton->Hint(), "上一份");
  EXPECT_EQ(screen->NextButton->Hint(), "下一份");
  EXPECT_EQ(screen->LastButton->Hint(), "未份");
  for (TSpeedButton* b : {screen->FirstButton, screen->PriorButton, screen->NextButton, screen->LastButton})
    EXPECT_FALSE(b->Enabled()) << "nothing loaded yet";
  // These five start hidden as well as disabled, while the four navigation buttons are only
  // checked for being disabled. The view test further down expects the print and preview buttons
  // to be visible once a voucher is loaded.
  for (TSpeedButton* b :
       {screen->KeepButton, screen->SaveMacro, screen->ReadMacro, screen->BtnPrinter, screen->BtnPreview}) {
    EXPECT_FALSE(b->Visible()) << b->Name();
    EXPECT_FALSE(b->Enabled()) << b->Name();
  }
  EXPECT_EQ(screen->V_Transactor->MaxLength(), 16);
  EXPECT_EQ(screen->V_Excerpta->MaxLength(), 40);
  EXPECT_EQ(screen->V_Original->MaxValue, 9999);
  // The casts bring three editor classes to their common base, since a braced list in a range loop
  // needs one element type.
  for (TCustomEdit* e : {static_cast<TCustomEdit*>(screen->V_Transactor), static_cast<TCustomEdit*>(screen->V_Excerpta),
                         static_cast<TCustomEdit*>(screen->V_Original)})
    EXPECT_TRUE(e->ReadOnly()) << e->Name();
  EXPECT_EQ(screen->DataGrid->Parent(), screen->GridPanel);
  // The expected width and position are computed from the panels instead of being fixed, so the
  // check holds for whatever size the host gives the form. With a handle panel of 600 and a date
  // panel of 200, the date panel must start at (600 - 200) / 2 + 10 = 210.
  EXPECT_EQ(screen->V_Excerpta->Width(), screen->PanelExcerpta->Width() - 270);
  EXPECT_EQ(screen->PanelDate->Left(), (screen->PanelHandle->Width() - screen->PanelDate->Width()) / 2 + 10);

  // The focus runs through the handler, the summary, the grid, the attachments and Save.
  std::vector<TWinControl*> order;
  // The tab order list holds other controls too. Filtering it down to five stops checks their
  // relative order and lets other controls stand between them.
  screen->GetTabOrderList(order);
  std::vector<TWinControl*> stops;
  for (TWinControl* c : order)
    if (c == screen->V_Transactor || c == screen->V_Excerpta || c == screen->DataGrid || c == screen->V_Original ||
        c == screen->BtnSave)
      stops.push_back(c);
  EXPECT_EQ(stops, (std::vector<TWinControl*>{screen->V_Transactor, screen->V_Excerpta, screen->DataGrid,
                                              screen->V_Original, screen->BtnSave}));

  // The menu of automatic amounts.
  EXPECT_FALSE(screen->SelectAutoData->AutoPopup);
  struct Item {
    TMenuItem* item;
    const char* caption;
    int tag;
  };
  // Each tag is the number of the automatic kind as a line keeps it in Macro_Id and a template in
  // its DataMark lines: 0 for a typed amount, 127 for the voucher's difference, 1 to 6 for the
  // balances. Renumbering an entry would therefore change the meaning of stored templates.
  const Item items[] = {
      {screen->UserInput, "[手工输入]  (&0)", 0},     {screen->VoucherBalance, "凭证差额  (&9)", 127},
      {screen->ItemBalance, "总帐科目余额  (&1)", 1}, {screen->SubItemBalance, "明细科目余额  (&2)", 2},
      {screen->SectionBalance, "分类余额  (&3)", 3},  {screen->SubSecBalance, "明细科目、分类余额  (&4)", 4},
      {screen->CurrencyBalance, "币种余额  (&5)", 5}, {screen->ExchangeBalance, "汇兑损益  (&6)", 6}};
  for (const Item& i : items) {
    EXPECT_EQ(i.item->Caption(), i.caption);
    EXPECT_EQ(i.item->Tag, i.tag);
    EXPECT_TRUE(i.item->RadioItem());
    EXPECT_EQ(i.item->Checked(), i.tag == 0);
  }
}

// Runs one screen per case with the host's answers scripted beforehand. The launcher decides the
// mode, and the denied right shows which rights a mode asks about: entry mode ignores a denied
// Edit, posting mode ignores a denied Keep, and query mode obeys the denial. Without a host record
// all three abilities are off.
TEST_P(VoucherForm, ModesAndRights) {
  struct Case {
    const char* name;
    int kind;  // 1 entry, 2 posting, 3 query (launchers), 0 view
    const char* denied;
    bool nullEntry;
    int mode;
    bool canEdit, canKeep, canDelete;
  };
  const Case cases[] = {
      {"entry edits whatever the right says", 1, "Edit", false, 1, true, true, true},
      {"entry without the right to post", 1, "Keep", false, 1, true, false, true},
      {"posting posts whatever the right says", 2, "Keep", false, 2, true, true, true},
      {"posting without the right to edit", 2, "Edit", false, 2, false, true, true},
      {"query asks every right", 3, "Delete", false, 3, true, true, false},
      {"view", 0, "", false, 0, true, true, true},
      {"a screen the host has no record of", 1, "", true, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->Script.DeniedRights.clear();
    // Tests the first character, so a case with an empty name denies nothing instead of putting an
    // empty name into the set.
    if (*c.denied) host->Script.DeniedRights.insert(c.denied);
    host->Script.NullEntry = c.nullEntry;
    // Clears what the previous case left in the host's records. The checks on asked rights and on
    // handed buttons below must see this case alone.
    host->ClearRecords();
    // The casts give all branches of the conditional the same pointer type. The view has no
    // launcher here and is created by the host directly, which is why it takes the last branch.
    TVoucherFormat* screen = c.kind == 1   ? static_cast<TVoucherFormat*>(Launch<TVoucherEdit>(VoucherEditForm))
                             : c.kind == 2 ? static_cast<TVoucherFormat*>(Launch<TVoucherKeep>(VoucherKeepForm))
                             : c.kind == 3 ? static_cast<TVoucherFormat*>(Launch<TVoucherQuery>(VoucherQueryForm))
                                           : host->CreateScreen<TVoucherView>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Mode, c.mode);
    EXPECT_EQ(screen->CanEdit, c.canEdit);
    EXPECT_EQ(screen->CanKeep, c.canKeep);
    EXPECT_EQ(screen->CanDelete, c.canDelete);
    EXPECT_EQ(screen->BtnSave->Visible(), c.mode == 1);
    EXPECT_EQ(screen->FormStyle(), c.mode == 0 ? fsNormal : fsMDIChild);
    EXPECT_EQ(screen->Visible(), c.mode != 0) << "a view stays hidden until it is shown";
    EXPECT_EQ(screen->OpenDialog != nullptr, c.mode != 0);
    EXPECT_EQ(screen->TodayDialog != nullptr, c.mode != 0);
    // An empty optional means that the host has no state for the button at all, which differs from
    // a button reported as disabled. A view must leave the Open button unmentioned.
    EXPECT_EQ(host->ToolState(screen, tbOpen), c.mode != 0 ? std::optional<bool>(true) : std::nullopt);
    // Comparing the two flags checks both directions: with a null entry no right may be asked, and
    // in the other cases, the view included, at least one must be.
    EXPECT_EQ(c.nullEntry, host->RightChecks.empty()) << "no right is asked without a record";
    auto handed = [&](TControl* b) {
      return std::find(host->UserButtons.begin(), host->UserButtons.end(), b) != host->UserButtons.end();
    };
    EXPECT_EQ(handed(screen->KeepButton), c.canKeep);
    EXPECT_EQ(handed(screen->SaveMacro), c.canEdit);
    EXPECT_EQ(handed(screen->ReadMacro), c.canEdit);
    EXPECT_EQ(static_cast<bool>(screen->DataGrid->OnMouseUp), c.canEdit)
        << "the automatic amounts need the right to edit";
    EXPECT_EQ(screen->Edit_Man->Caption(), "tester");
    delete screen;
  }
}

// Follows six commands through the steps of one voucher. They go on together once the lines
// balance and a summary is there, they go off together when the summary or the kind's account rule
// fails, and a rejected print template takes away just the two print commands.
TEST_P(VoucherForm, WhenSavePrintingPostingAndTheTemplateAreOffered) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  // Reads the states afresh on each call, in a fixed order: Save on the toolbar, the screen's own
  // save button, print, preview, post, store template. The expected vectors below depend on that
  // order.
  auto offered = [&] {
    return std::vector<bool>{ToolOn(entry, tbSave),
                             entry->BtnSave->Enabled(),
                             ToolOn(entry, tbPrinter),
                             ToolOn(entry, tbPreview),
                             ToolOn(entry->KeepButton, tbUserButton),
                             ToolOn(entry->SaveMacro, tbUserButton)};
  };
  const std::vector<bool> none(6, false), all(6, true);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}});
  EXPECT_EQ(offered(), none) << "one line";
  Command(entry, tbAppend);
  TypeLine(entry, 1, {"5501", "", "100"});
  EXPECT_EQ(offered(), all);
  entry->V_Excerpta->UserFocus();
  entry->V_Excerpta->SelectAll();
  entry->V_Excerpta->PressKey(VK_DELETE);
  EXPECT_EQ(entry->V_Excerpta->Text(), "");
  EXPECT_EQ(offered(), none) << "no summary";
  entry->V_Excerpta->UserType("x");
  // The summary has just been typed again, so the voucher is complete and the rejected template
  // alone accounts for the two states that go off.
  host->Script.RejectedTemplates.insert("");
  entry->DayChanged(2);
  EXPECT_EQ(offered(), (std::vector<bool>{true, true, false, false, true, true})) << "a template the host rejects";

  // Kind 02 wants cash or bank on a credit line.
  Open(entry, "02", 2008, 4);
  TypeVoucher(entry, "付款", {{"1001", "80", ""}, {"5501", "", "80"}});
  EXPECT_EQ(offered(), none) << "the listed account on a debit line";
  entry->DataGrid->UserEnterCell(cDB, 0, "0");  // the 80 moves to the credit side
  // Between the two entries both lines stand on the credit side and the voucher does not balance.
  // This second entry brings 5501 to the debit side, which gives 80 against 80 again.
  entry->DataGrid->UserEnterCell(cCR, 1, "0");
  ASSERT_TRUE(entry->Balanced);
  EXPECT_EQ(offered(), (std::vector<bool>{true, true, false, false, true, true}));
  // A rule without accounts counts as none.
  host->Sql("UPDATE QM_A_VOUCHER SET ItemList = '' WHERE Id = '02'");
  host->Script.RejectedTemplates.clear();
  // Opened again after the rule was emptied in the table. The same lines that were refused above,
  // with 1001 on the debit side, must now be accepted.
  Open(entry, "02", 2008, 4);
  TypeVoucher(entry, "付款", {{"1001", "80", ""}, {"5501", "", "80"}});
  EXPECT_EQ(offered(), all);
}

// Two unposted vouchers are stored, so number 1 is the next to post. Number 2 balances just as
// well but is not offered, because posting it first would leave a gap below it.
TEST_P(VoucherForm, PostingIsOfferedForTheNextNumberOnly) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  StoreVoucher("01", 2008, 4, 2, {{"1001", "5", ""}, {"5501", "", "5"}});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 2);
  EXPECT_FALSE(ToolOn(query->KeepButton, tbUserButton));
  Open(query, "01", 2008, 4, 1);
  EXPECT_TRUE(ToolOn(query->KeepButton, tbUserButton));
  UserButton(query->KeepButton);
  EXPECT_FALSE(ToolOn(query->KeepButton, tbUserButton)) << "posted";
  EXPECT_EQ(query->Vou_No, 1) << "query mode stays";
}

TEST_P(VoucherForm, AViewAsTheBooksAndTheHostUseIt) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}}, {3, "第一张", "", 0, true});
  StoreVoucher("01", 2008, 4, 2, {{"1002", "7", ""}, {"2121", "", "4"}, {"5501", "", "3"}},
               {9, "第二张", "", 0, false});
  // A book screen owns its view, loads and shows it on every click.
  std::unique_ptr<TUserForm> book(host->NewHostForm());
  auto* view = Create<TVoucherView>(book.get());
  host->ClearRecords();
  view->OpenClick();
  // Tests that the optional is empty. A recorded state of false would fail this check.
  EXPECT_FALSE(host->ToolState(view, tbOpen)) << "no selection in a view";
  EXPECT_TRUE(host->ModalDialogs.empty());

  struct Shown {
    bool visible;
    int lines;
    AnsiString summary, day, title;
  };
  std::vector<Shown> shown;
  // Runs while the view is shown modally and copies what it displays at that moment. After
  // ShowModal returns the view is hidden again, so its visible state could not be checked from
  // outside.
  auto answer = [&](TCustomForm* form) {
    auto* v = dynamic_cast<TVoucherView*>(form);
    EXPECT_EQ(v, view);
    shown.push_back({v->Visible(), v->GridDataSet->RecordCount(), v->V_Excerpta->Text(), v->V_Day->Caption(),
                     v->PanelTitle->Caption()});
    return static_cast<int>(mrOk);
  };
  // Going back to number 1 shows that a reload replaces the earlier content: the third showing
  // must have two lines again, not the three of number 2.
  for (int number : {1, 2, 1}) {
    host->Script.ModalAnswers.push_back(answer);
    view->LoadVoucher(2008, 4, "01", number);
    view->ShowModal();
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].visible);
  EXPECT_EQ(shown[0].lines, 2);
  EXPECT_EQ(shown[0].summary, "第一张");
  EXPECT_EQ(shown[0].day, "3");
  EXPECT_EQ(shown[0].title, "收款凭证");
  EXPECT_EQ(shown[1].lines, 3);
  EXPECT_EQ(shown[1].summary, "第二张");
  EXPECT_EQ(shown[1].day, "9");
  EXPECT_EQ(shown[2].lines, 2);
  EXPECT_FALSE(view->Visible());
  EXPECT_TRUE(view->BtnPrinter->Visible());
  EXPECT_TRUE(view->BtnPreview->Visible());
  EXPECT_EQ(view->Caption(), "凭证游览");
  delete view;  // the caller's delete, before its owner goes
}

TEST_P(VoucherForm, KeysMoveThroughTheHeaderAndTheGrid) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}}, {1, "摘要", "张三", 2, false});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  ASSERT_FALSE(query->V_Original->ReadOnly());
  ASSERT_FALSE(query->Modified);
  // A lambda without captures converts to a plain function pointer. It asks for the active control
  // on each call, so every check sees the focus after the latest key.
  TWinControl* (*focused)() = [] { return ::Screen->ActiveControl(); };

  // Up and Down in the attachments move the focus and leave the count.
  query->V_Original->PressKey(VK_DOWN);
  EXPECT_EQ(query->V_Original->Text(), "2");
  // This asserts that the focus has left the editor and leaves open where it went. The count of 2
  // must survive, although Up and Down could also step a numeric editor.
  EXPECT_NE(focused(), query->V_Original);
  query->V_Original->PressKey(VK_UP);
  EXPECT_EQ(query->V_Original->Text(), "2");
  EXPECT_EQ(focused(), query->DataGrid) << "Shift+Tab from the attachments";
  EXPECT_FALSE(query->Modified);

  // Enter and Down in the handler go to the summary.
  query->V_Transactor->PressKey(VK_RETURN);
  EXPECT_EQ(focused(), query->V_Excerpta);
  query->V_Transactor->PressKey(VK_DOWN);
  EXPECT_EQ(focused(), query->V_Excerpta);
  EXPECT_FALSE(query->Modified);

  // Up on the first line goes to the summary; Down on the last line of balanced lines to the
  // attachments, of unbalanced ones nowhere.
  query->DataGrid->UserClickCell(cItem, 0);
  query->DataGrid->PressKey(VK_UP);
  EXPECT_EQ(focused(), query->V_Excerpta);
  query->DataGrid->UserClickCell(cItem, 1);
  query->DataGrid->PressKey(VK_DOWN);
  EXPECT_EQ(focused(), query->V_Original);
  // Leaves 100 on the debit side against 90 on the credit side, so Down on the last line must now
  // keep the focus in the grid.
  query->DataGrid->UserEnterCell(cCR, 1, "90");
  query->DataGrid->UserClickCell(cItem, 1);
  query->DataGrid->PressKey(VK_DOWN);
  EXPECT_EQ(focused(), query->DataGrid);
}

// Moving the focus by an arrow key must not mark the voucher as changed, and it must not make the
// screen deaf to typing that comes afterwards. The save at the end proves that the new handler
// reaches the stored rows.
TEST_P(VoucherForm, AfterAnArrowKeyLaterChangesCountAgain) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}}, {1, "摘要", "张三", 0, false});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  ASSERT_EQ(query->V_Transactor->OnEnter, nullptr) << "an editable editor has no enter step";
  query->V_Transactor->PressKey(VK_DOWN);
  ASSERT_FALSE(query->Modified);
  query->V_Transactor->UserFocus();
  query->V_Transactor->SelectAll();
  query->V_Transactor->UserType("李四");
  EXPECT_TRUE(query->Modified);
  EXPECT_TRUE(ToolOn(query, tbSave));
  Command(query, tbSave);
  EXPECT_EQ(host->Sql("SELECT DISTINCT Handlers FROM QM_A_BOOKS").Rows[0][0].AsString(), "李四");
}

// Denying Edit in query mode makes the header editors read-only, and such editors do have an enter
// step. Going through that step must leave the clipboard, the text and the editor's tag as they
// were, with no key press still waiting in the queue.
TEST_P(VoucherForm, EnteringAReadOnlyEditorKeepsTheClipboard) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}}, {1, "摘要", "张三", 0, false});
  host->Script.DeniedRights = {"Edit"};
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  ASSERT_TRUE(query->V_Excerpta->ReadOnly());
  ASSERT_TRUE(query->V_Excerpta->OnEnter);
  Clipboard()->SetAsText("别处的文字");
  query->V_Excerpta->UserFocus();
  EXPECT_EQ(Clipboard()->AsText(), "别处的文字");
  EXPECT_EQ(query->V_Excerpta->Text(), "摘要");
  EXPECT_EQ(query->V_Excerpta->Tag, 0);
  EXPECT_FALSE(Application->KeysPending());
}

// The earlier voucher is dated the 10th, so the new one can range from the 10th to April's last
// day, the 30th. The test then follows the picker from its place on the screen to the chosen day.
TEST_P(VoucherForm, TheDayPicker) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {10, "一", "", 0, false});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 2);
  EXPECT_EQ(entry->V_Day->Caption(), "10") << "a new voucher starts on the day of the one before";
  EXPECT_EQ(entry->MinDay, 10);
  EXPECT_EQ(entry->MaxDay, 30);
  ASSERT_TRUE(entry->BtnSelDate->Visible());
  entry->BtnSelDate->UserClick();
  TTodayDialog* picker = entry->TodayDialog;
  ASSERT_TRUE(picker->Visible());
  EXPECT_EQ(picker->Caption(), "2008 年 4 月");
  // The point is the button's lower right corner, three pixels further down, in screen
  // coordinates. The picker's right edge is aligned with it, so the picker opens to the left below
  // the button.
  TPoint corner = entry->BtnSelDate->ClientToScreen(Point(entry->BtnSelDate->Width(), entry->BtnSelDate->Height() + 3));
  EXPECT_EQ(picker->Left() + picker->Width(), corner.X);
  EXPECT_EQ(picker->Top(), corner.Y);
  EXPECT_FALSE(entry->BtnSelDate->Down());

  // Resets the flag first, so that choosing the shown day again can be told apart from a real
  // change.
  entry->Modified = false;
  entry->DayChanged(10);
  EXPECT_FALSE(entry->Modified) << "the day already shown";
  TSpeedButton* day12 = nullptr;
  // The day buttons are numbered from 1. The search goes by caption because the button that
  // carries a given day depends on the weekday on which the month starts.
  for (int k = 1; k <= TTodayDialog::DayButtonCount; ++k)
    if (picker->SpeedButton[k]->Caption() == "12") day12 = picker->SpeedButton[k];
  ASSERT_TRUE(day12);
  day12->UserClick();
  EXPECT_EQ(entry->V_Day->Caption(), "12");
  EXPECT_TRUE(entry->Modified);
  EXPECT_FALSE(picker->Visible());
}

ZEL_INSTANTIATE_BOTH_SERVERS(VoucherForm);

}  // namespace
}  // namespace vstest
