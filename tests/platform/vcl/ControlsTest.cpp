/*
 * Drives controls on a shown form and checks their state and the events they fire. Many tests set
 * two kinds of input side by side: calls made by code, such as SetChecked or Click, and calls that
 * act as a user would, such as UserClick or PressKey. Handlers write to a local log or counter,
 * which is then compared with an exact result. Later tests cover alignment, coordinates, inherited
 * fonts and colours, menus and timers.
 */
#include <string>
#include <vector>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

class Controls : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = Make<TForm>();
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
  }
  void TearDown() override {
    // Frees the form while the base fixture still stands; left to the member's destructor, it
    // would go after VclTest::TearDown.
    Form.reset();
    VclTest::TearDown();
  }
  Owned<TForm> Form;
};

TEST_F(Controls, SettingCheckedFiresOnClickAlsoFromInsideOnClick) {
  auto* box = Add<TCheckBox>(Form.get());
  Log log;
  box->OnClick = [&](TObject*) {
    log.push_back(box->Checked() ? "click checked" : "click unchecked");
    // The nested call logs the second entry before the outer SetChecked returns. The size test
    // holds for the first click alone, so the later user click leaves the box checked.
    if (box->Checked() && log.size() == 1) box->SetChecked(false);  // re-entrant
  };
  box->SetChecked(true);
  EXPECT_EQ(log, (Log{"click checked", "click unchecked"}));
  box->SetChecked(false);  // no change, no click
  EXPECT_EQ(log.size(), 2u);
  box->UserClick();
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(box->Focused());
  box->AllowGrayed = true;
  // The box is checked at this point; with AllowGrayed the next state is grayed, and that step is
  // the fourth click.
  box->PressKey(VK_SPACE);
  EXPECT_EQ(box->State(), cbGrayed);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Controls, ProgrammaticClickRunsOnDisabledControlsUserClickDoesNot) {
  int clicks = 0;
  auto* button = Add<TButton>(Form.get());
  button->OnClick = [&](TObject*) { ++clicks; };
  auto* panel = Add<TPanel>(Form.get());
  auto* inner = Add<TSpeedButton>(panel, Form.get());
  inner->OnClick = [&](TObject*) { ++clicks; };
  button->SetEnabled(false);
  panel->SetEnabled(false);
  button->UserClick();
  // The speed button itself is enabled. Its disabled panel is what stops the user's click.
  inner->UserClick();
  EXPECT_EQ(clicks, 0);
  button->Click();
  inner->Click();
  EXPECT_EQ(clicks, 2);
  button->SetEnabled(true);
  // Being enabled is not enough: a hidden button takes no user click either, so the count stays at
  // 2.
  button->SetVisible(false);
  button->UserClick();
  EXPECT_EQ(clicks, 2);
}

// A screen's hidden, disabled button clicked through its copy on a toolbar: the copy's state is
// what counts, so the click runs as a user's; handler errors still go to the application, and a
// form behind a modal one takes no click.
TEST_F(Controls, AClickThroughACopyRunsOnAHiddenDisabledButton) {
  // With no OnException handler, the error of a user action ends up in MessageLog, where the test
  // reads it.
  Application->OnException = nullptr;
  int clicks = 0;
  auto* hidden = Add<TSpeedButton>(Form.get());
  hidden->SetVisible(false);
  hidden->SetEnabled(false);
  hidden->OnClick = [&](TObject*) { ++clicks; };
  hidden->UserClick();
  EXPECT_EQ(clicks, 0);
  hidden->UserClickThroughCopy();
  EXPECT_EQ(clicks, 1);
  hidden->OnClick = [](TObject*) { throw EDatabaseError("post failed"); };
  hidden->UserClickThroughCopy();
  ASSERT_EQ(Application->MessageLog.size(), 1u);
  EXPECT_EQ(Application->MessageLog[0].Text, "post failed");

  hidden->OnClick = [&](TObject*) { ++clicks; };
  auto dialog = Make<TForm>();
  // ShowModal calls the runner while the dialog is open, so its body plays the user's part.
  Application->ModalRunner = [&](TCustomForm*) {
    hidden->UserClickThroughCopy();
    return static_cast<int>(mrOk);
  };
  dialog->ShowModal();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, HandlerErrorsOfUserActionsGoToTheApplication) {
  Application->OnException = nullptr;
  auto* button = Add<TButton>(Form.get());
  button->OnClick = [](TObject*) { throw EDatabaseError("post failed"); };
  button->UserClick();
  ASSERT_EQ(Application->MessageLog.size(), 1u);
  EXPECT_EQ(Application->MessageLog[0].Kind, mkException);
  EXPECT_EQ(Application->MessageLog[0].Text, "post failed");
  // Click does not catch the handler's error, so it reaches the calling code; UserClick passed the
  // same error to the application.
  EXPECT_THROW(button->Click(), EDatabaseError);
  button->OnClick = [](TObject*) { Abort(); };
  button->UserClick();
  EXPECT_EQ(Application->MessageLog.size(), 1u);  // EAbort is silent
}

TEST_F(Controls, EditTextFiresOnChangeWhenItChanges) {
  auto* edit = Add<TEdit>(Form.get());
  Log log;
  edit->OnChange = [&](TObject*) { log.push_back(std::string(edit->Text()) + (edit->Modified ? " modified" : "")); };
  edit->SetText("10");
  edit->SetText("10");
  edit->UserType("0");
  edit->SetText("");
  // The second "10" changes nothing and logs nothing. Typing sets Modified before OnChange runs,
  // and SetText has cleared it again by the time the last entry is logged.
  EXPECT_EQ(log, (Log{"10", "100 modified", ""}));
  EXPECT_FALSE(edit->Modified);
}

TEST_F(Controls, EditSelectionAndMaxLengthCountWidthUnits) {
  auto* edit = Add<TEdit>(Form.get());
  edit->SetMaxLength(6);
  edit->UserType("科目ab");  // 2 + 2 + 1 + 1 units
  // The text already fills all six units, so this letter is dropped.
  edit->UserType("c");
  EXPECT_EQ(edit->Text(), "科目ab");
  // SelStart and SelLength count UTF-8 bytes, three for each Chinese character here, while
  // MaxLength counts two units for one. Start 3 is therefore just after 科, and length 3 covers 目.
  edit->SetSelStart(3);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->SelText(), "目");
  edit->UserType("X");  // replaces the selection
  EXPECT_EQ(edit->Text(), "科Xab");
  // The replacement began at 3 and X is one byte long, so the caret stands at 4.
  EXPECT_EQ(edit->SelStart(), 4);
  edit->SetSelStart(2);  // inside a character: moved to its start
  EXPECT_EQ(edit->SelStart(), 0);
  edit->SetSelText("前");  // code ignores MaxLength
  EXPECT_EQ(edit->Text(), "前科Xab");
  edit->SetReadOnly(true);
  edit->PressKey(VK_BACK);
  edit->PressKey(VK_DELETE);
  EXPECT_EQ(edit->Text(), "前科Xab");
  edit->SetReadOnly(false);
  // The caret stands after 前, so Backspace removes that whole character. End and Shift+Left then
  // select b, which Delete removes.
  edit->PressKey(VK_BACK);
  edit->PressKey(VK_END);
  edit->PressKey(VK_LEFT, {ssShift});
  edit->PressKey(VK_DELETE);
  EXPECT_EQ(edit->Text(), "科Xa");
}

TEST_F(Controls, ComboChangeRules) {
  auto* combo = Add<TComboBox>(Form.get());
  combo->SetStyle(csDropDownList);
  combo->Items()->SetText("2023\n2024\n2025\n");
  Log log;
  combo->OnChange = [&](TObject*) { log.push_back("change " + std::string(combo->Text())); };
  combo->OnClick = [&](TObject*) { log.push_back("click " + std::to_string(combo->ItemIndex())); };
  combo->OnDropDown = [&](TObject*) { log.push_back("drop"); };
  // Setting ItemIndex or Text from code keeps the two in step without firing an event, so the log
  // is still empty after these calls.
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "2024");
  combo->SetText("2025");
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->SetText("1999");  // not an item: nothing changes
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_TRUE(log.empty());
  // A choice from the list logs drop, click and change; a key logs just click and change. The
  // index goes to 0, down to 1 and up to 0. The '2' key searches from the entry after the current
  // one, so it lands on 1 although entry 0 also begins with "2".
  combo->UserChoose(0);
  combo->PressKey(VK_DOWN);
  combo->PressKey(VK_UP);
  combo->PressKey(VK_UP);  // at the top: no choice
  combo->PressKey('2');    // the next entry beginning with "2"
  EXPECT_EQ(log, (Log{"drop", "click 0", "change 2023", "click 1", "change 2024", "click 0", "change 2023", "click 1",
                      "change 2024"}));
  log.clear();
  // Once OnSelect is set, it fires in place of OnChange, so no "change" entry follows the click.
  combo->OnSelect = [&](TObject*) { log.push_back("select"); };
  combo->UserChooseText("2025");
  EXPECT_EQ(log, (Log{"drop", "click 2", "select"}));
  // Entry 2 is the chosen one, so deleting it clears both the index and the text instead of moving
  // to a neighbour.
  combo->Items()->Delete(2);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
}

TEST_F(Controls, DropDownComboTakesTypedText) {
  auto* combo = Add<TComboBox>(Form.get());
  combo->Items()->Add("RMB");
  combo->Items()->Add("USD");
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  // A partial match picks no entry: "US" does not select "USD".
  combo->SetText("US");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(changes, 0);
  combo->UserType("RM");  // entering selects all: typing replaces it
  combo->UserType("B");
  EXPECT_EQ(combo->Text(), "RMB");
  EXPECT_EQ(combo->ItemIndex(), 0);
  // OnChange fires for each typed character, so R, M and B make three. The index becomes 0 as soon
  // as the whole text equals an entry.
  EXPECT_EQ(changes, 3);
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->Text(), "");
}

TEST_F(Controls, RadioButtonsOfOneParentExcludeEachOther) {
  auto* a = Add<TRadioButton>(Form.get());
  auto* b = Add<TRadioButton>(Form.get());
  auto* panel = Add<TPanel>(Form.get());
  auto* elsewhere = Add<TRadioButton>(panel, Form.get());
  Log log;
  for (TRadioButton* r : {a, b}) r->OnClick = [&log](TObject*) { log.push_back("click"); };
  // Checked first, to show that checking a and b in another parent leaves it alone.
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  b->UserClick();
  b->UserClick();  // already checked: nothing
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  // One click comes from a's SetChecked and one from b's first UserClick. Unchecking a as a side
  // effect adds none.
  EXPECT_EQ(log.size(), 2u);
  // The tab stop moves with the check mark, so Tab reaches the chosen button.
  EXPECT_TRUE(b->TabStop());
  EXPECT_FALSE(a->TabStop());
}

TEST_F(Controls, RadioGroupItemIndexFiresOnClick) {
  auto* group = Add<TRadioGroup>(Form.get());
  group->Items()->SetCommaText("Day,Month,Year");
  std::vector<int> clicks;
  group->OnClick = [&](TObject*) { clicks.push_back(group->ItemIndex()); };
  group->SetItemIndex(1);
  group->SetItemIndex(1);
  group->UserChoose(2);
  group->PressKey(VK_UP);
  // There are three entries, so 7 is out of range and becomes -1. That still counts as a change
  // and fires the last click, while the repeated 1 above fired none.
  group->SetItemIndex(7);
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1, -1}));
}

TEST_F(Controls, SpeedButtonGroups) {
  auto* day = Add<TSpeedButton>(Form.get());
  auto* month = Add<TSpeedButton>(Form.get());
  auto* plain = Add<TSpeedButton>(Form.get());
  day->SetGroupIndex(1);
  month->SetGroupIndex(1);
  int clicks = 0;
  for (TSpeedButton* b : {day, month, plain}) b->OnClick = [&](TObject*) { ++clicks; };
  day->SetDown(true);
  EXPECT_EQ(clicks, 0);
  month->UserClick();
  EXPECT_TRUE(month->Down());
  EXPECT_FALSE(day->Down());
  month->UserClick();  // without AllowAllUp it stays down
  EXPECT_TRUE(month->Down());
  // With AllowAllUp, clicking the pressed button releases it and leaves no button of the group
  // down.
  month->SetAllowAllUp(true);
  month->UserClick();
  EXPECT_FALSE(month->Down());
  // This button has no group index, so a click does not leave it down.
  plain->UserClick();
  EXPECT_FALSE(plain->Down());
  // Three clicks on month and one on plain. The click that left month down counts too; SetDown
  // does not.
  EXPECT_EQ(clicks, 4);
}

TEST_F(Controls, MemoLinesAndTextAreOneValue) {
  auto* memo = Add<TMemo>(Form.get());
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  memo->Lines()->Add("first");
  memo->Lines()->Add("second");
  EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
  memo->SetText("a\nb");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "b");
  memo->SetFocus();
  memo->PressKey(VK_END, {ssCtrl});
  memo->PressKey(VK_RETURN);  // a new line, not the default button
  memo->UserType("c");
  EXPECT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(memo->Lines()->Strings(2), "c");
  // The caret is at column 1, after c, so Up puts it after b on the line above.
  memo->PressKey(VK_UP);
  memo->UserType("!");
  EXPECT_EQ(memo->Lines()->Strings(1), "b!");
  // Two added lines, one SetText, the Return key and two typed characters make six.
  EXPECT_EQ(changes, 6);
}

TEST_F(Controls, AlignedControlsShareTheClientArea) {
  auto* top = Add<TPanel>(Form.get());
  top->SetHeight(40);
  top->SetAlign(alTop);
  auto* bottom = Add<TPanel>(Form.get());
  bottom->SetHeight(30);
  bottom->SetAlign(alBottom);
  auto* left = Add<TPanel>(Form.get());
  left->SetWidth(100);
  left->SetAlign(alLeft);
  auto* client = Add<TPanel>(Form.get());
  client->SetAlign(alClient);
  // Top and bottom take the full width, left gets the remaining height of 300 - 40 - 30 = 230, and
  // the client panel fills what is left.
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 40));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 270, 400, 30));
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 40, 100, 230));
  EXPECT_EQ(client->BoundsRect(), Bounds(100, 40, 300, 230));
  Form->SetBounds(0, 0, 500, 400);
  top->SetHeight(60);
  bottom->Hide();
  // The hidden bottom panel gives up its strip, so the height is 400 - 60 = 340 and the width 500
  // - 100 = 400.
  EXPECT_EQ(client->BoundsRect(), Bounds(100, 60, 400, 340));
  // A bevelled panel's children keep clear of the bevel.
  auto* inner = Add<TEdit>(client, Form.get());
  inner->SetAlign(alClient);
  // One pixel of bevel on each side turns 400 by 340 into 398 by 338.
  EXPECT_EQ(inner->BoundsRect(), Bounds(1, 1, 398, 338));
}

TEST_F(Controls, ClientToScreenAddsTheParents) {
  Form->SetBounds(50, 60, 400, 300);
  auto* panel = Add<TPanel>(Form.get());
  panel->SetBounds(10, 20, 200, 100);
  auto* edit = Add<TEdit>(panel, Form.get());
  edit->SetBounds(5, 5, 80, 21);
  // Each level adds its offset: 50 + 10 + 5 + 80 = 145 across and 60 + 20 + 5 + 21 = 106 down.
  EXPECT_EQ(edit->ClientToScreen({80, 21}), (TPoint{145, 106}));
  EXPECT_EQ(edit->ScreenToClient({145, 106}), (TPoint{80, 21}));
}

TEST_F(Controls, FontAndColourFollowTheParentUntilSetThemselves) {
  auto* panel = Add<TPanel>(Form.get());
  auto* label = Add<TLabel>(panel, Form.get());
  Form->Font()->SetStyle({fsBold});
  EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
  // Changing the label's own font breaks its tie to the parent, so the later size 12 reaches the
  // panel but not the label.
  label->Font()->SetColor(clRed);
  EXPECT_FALSE(label->ParentFont());
  Form->Font()->SetSize(12);
  EXPECT_EQ(label->Font()->Size(), DefaultFontSize);
  EXPECT_EQ(panel->Font()->Size(), 12);
  panel->SetColor(clInfoBk);
  EXPECT_EQ(label->Color(), clInfoBk);  // labels take the parent's colour
}

TEST_F(Controls, LabelSizesToItsCaptionAndLabeledEditCarriesItsLabel) {
  auto* label = Add<TLabel>(Form.get());
  label->SetCaption("&Year");
  // The ampersand marks the shortcut letter and takes no width.
  EXPECT_EQ(label->Width(), TextWidthOf(*label->Font(), "Year"));
  auto* edit = Add<TLabeledEdit>(Form.get());
  edit->EditLabel()->SetCaption("凭证号");
  edit->SetBounds(100, 50, 80, 21);
  // The label is a sibling of the edit, not its child, so the edit must place and hide it itself.
  // The gap between them is 3 pixels, above or to the left.
  EXPECT_EQ(edit->EditLabel()->Parent(), Form.get());
  EXPECT_EQ(edit->EditLabel()->Left(), 100);
  EXPECT_EQ(edit->EditLabel()->Top(), 50 - 3 - edit->EditLabel()->Height());
  edit->SetLabelPosition(lpLeft);
  EXPECT_EQ(edit->EditLabel()->Left() + edit->EditLabel()->Width() + 3, 100);
  edit->Hide();
  EXPECT_FALSE(edit->EditLabel()->Visible());
}

TEST_F(Controls, PopupMenuShowsAtTheRightClickAndItemsFollowTheirRules) {
  auto* menu = Create<TPopupMenu>(Form.get());
  auto* byDay = Create<TMenuItem>(Form.get());
  auto* byMonth = Create<TMenuItem>(Form.get());
  auto* hidden = Create<TMenuItem>(Form.get());
  for (TMenuItem* item : {byDay, byMonth, hidden}) {
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    menu->Items()->Add(item);
  }
  byDay->SetCaption("&Day");
  hidden->SetVisible(false);
  std::vector<long long> chosen;
  for (TMenuItem* item : {byDay, byMonth, hidden}) {
    // Tag keeps the item's position, so a handler can tell from its sender which item was clicked.
    item->Tag = menu->Items()->IndexOf(item);
    item->OnClick = [&chosen](TObject* s) { chosen.push_back(static_cast<TMenuItem*>(s)->Tag); };
  }
  Form->SetBounds(10, 20, 400, 300);
  auto* grid = Add<TPanel>(Form.get());
  grid->SetBounds(5, 5, 200, 100);
  grid->SetPopupMenu(menu);
  grid->UserContextPopup(30, 40);
  EXPECT_EQ(menu->PopupCount, 1);
  // The point in the grid becomes a screen point: 10 + 5 + 30 = 45 and 20 + 5 + 40 = 65.
  EXPECT_EQ(menu->PopupPoint, (TPoint{45, 65}));
  EXPECT_EQ(menu->PopupComponent(), grid);
  byMonth->UserClick();
  // A hidden item takes no user click, so just the 1 from byMonth is logged.
  hidden->UserClick();
  EXPECT_EQ(chosen, (std::vector<long long>{1}));
  byDay->SetChecked(true);
  // Radio items with the same group index exclude each other, so this unchecks byDay.
  byMonth->SetChecked(true);
  EXPECT_FALSE(byDay->Checked());
  // Find compares captions without the ampersand.
  EXPECT_EQ(menu->Items()->Find("Day"), byDay);
  delete byMonth;
  EXPECT_EQ(menu->Items()->Count(), 2);
}

TEST_F(Controls, BitBtnKindsAndCloseButton) {
  auto dialog = Make<TForm>();
  auto* ok = Add<TBitBtn>(dialog.get());
  ok->SetKind(bkOK);
  auto* close = Add<TBitBtn>(dialog.get());
  close->SetKind(bkClose);
  EXPECT_EQ(ok->ModalResult, mrOk);
  EXPECT_TRUE(ok->Default());
  Application->ModalRunner = [&](TCustomForm*) {
    // The close button closes the form, and a modal form closed this way answers mrCancel; the
    // runner's mrNone adds no answer of its own.
    close->UserClick();
    return mrNone;
  };
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(Controls, TimerTicksOnlyWhenEnabled) {
  auto* timer = Create<TTimer>(Form.get());
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  timer->Tick();
  // Tick obeys Enabled, so the second call does not reach the handler.
  timer->SetEnabled(false);
  timer->Tick();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace vcltest
