/*
 * Checks what a form does with keys: tab order, default button, key preview, swallowed keys and
 * pasting. Keys go in by two ways: keybd_event only queues them until Application->ProcessMessages
 * runs, while PressKey on a control delivers the key, and what its handlers queue, before it
 * returns. Each test shows a Header, whose focus starts on Kind, and compares what the handlers
 * recorded or where the focus ended.
 */
#include <string>
#include <vector>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

void SendTab() {
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
}

// Shift is pressed before Tab and released after it, so Tab's press arrives while Shift is down
// and goes backwards.
void SendShiftTab() {
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}

// A header like the voucher screen's: editors in a panel, a combo and buttons, with tab orders
// given out of declared order, a disabled editor and a label in between.
class Header : public TForm {
 public:
  // With these tab orders the focus goes Kind, Transactor, Excerpta, BtnOk and back to Kind.
  // Disabled is passed over, and the label is no stop.
  explicit Header(TComponent* owner) : TForm(owner) {
    Panel = Add<TPanel>(this);
    Panel->SetTabOrder(1);
    Excerpta = Add<TEdit>(Panel, this);
    Transactor = Add<TEdit>(Panel, this);
    Disabled = Add<TEdit>(Panel, this);
    Disabled->SetEnabled(false);
    Add<TLabel>(Panel, this);
    Transactor->SetTabOrder(0);  // Transactor, Excerpta, Disabled inside the panel
    Kind = Add<TComboBox>(this);
    Kind->SetTabOrder(0);  // before the panel
    BtnOk = Add<TButton>(this);
    for (TWinControl* c : std::vector<TWinControl*>{Excerpta, Transactor, Kind, BtnOk})
      c->OnEnter = [this](TObject* sender) { Entered.push_back(static_cast<TComponent*>(sender)); };
  }
  TPanel* Panel;
  TEdit* Excerpta;
  TEdit* Transactor;
  TEdit* Disabled;
  TComboBox* Kind;
  TButton* BtnOk;
  std::vector<TComponent*> Entered;
};

using Keys = VclTest;

TEST_F(Keys, QueuedTabAndShiftTabMoveTheFocusInTabOrder) {
  auto form = Make<Header>();
  form->Show();
  ASSERT_TRUE(form->Kind->Focused());
  // Five entries for four Tabs: Show itself enters Kind, so the loop starts at 1, and the fourth
  // Tab wraps from BtnOk to Kind.
  std::vector<TComponent*> expected{form->Kind, form->Transactor, form->Excerpta, form->BtnOk, form->Kind};
  for (size_t i = 1; i < expected.size(); ++i) {
    SendTab();
    EXPECT_TRUE(Application->KeysPending());  // queued until the queue is processed
    Application->ProcessMessages();
  }
  SendShiftTab();
  Application->ProcessMessages();
  expected.push_back(form->BtnOk);
  EXPECT_EQ(form->Entered, expected);
  EXPECT_TRUE(form->BtnOk->Focused());
  EXPECT_TRUE(Application->KeyboardState().Empty());
}

TEST_F(Keys, KeysQueuedByAHandlerArriveAfterItReturns) {
  // The period dialog's Enter-as-Tab: OnKeyDown queues a Tab and leaves the Enter as it is.
  auto form = Make<Header>();
  Log log;
  form->Kind->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (key != VK_RETURN) return;
    SendTab();
    log.push_back(form->Kind->Focused() ? "handler: still on Kind" : "handler: moved");
  };
  // Would log a character of either key that reached the newly focused editor; the expected log
  // has none, so neither Enter nor Tab types into Transactor.
  form->Transactor->OnKeyPress = [&](TObject*, char& key) { log.push_back("press " + std::to_string(key)); };
  form->Show();
  form->Kind->PressKey(VK_RETURN);
  EXPECT_EQ(log, (Log{"handler: still on Kind"}));
  EXPECT_TRUE(form->Transactor->Focused());
}

// A handler can tell which key's press it runs in: the queued Tab's own, not the Enter's that
// queued it; outside a delivery there is none.
TEST_F(Keys, TheKeyInDeliveryIsTheOneWhosePressRunsTheHandler) {
  auto form = Make<Header>();
  std::vector<WORD> seen;
  form->Kind->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    seen.push_back(Application->KeyInDelivery());
    // Only Enter queues a Tab. Without this condition the Tab's own arrival on Kind would queue
    // another one and move the focus on past Transactor.
    if (key == VK_RETURN) SendTab();
  };
  form->Transactor->OnEnter = [&](TObject*) { seen.push_back(Application->KeyInDelivery()); };
  form->Show();
  form->Kind->PressKey(VK_RETURN);
  // Enter's press, then the Tab's: on Kind, which has the focus still, and in Transactor's OnEnter.
  EXPECT_EQ(seen, (std::vector<WORD>{VK_RETURN, VK_TAB, VK_TAB}));
  EXPECT_EQ(Application->KeyInDelivery(), 0);
}

TEST_F(Keys, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  auto form = Make<Header>();
  auto* other = Add<TButton>(form.get());
  Log log;
  form->BtnOk->SetDefault(true);
  form->BtnOk->OnClick = [&](TObject*) { log.push_back("ok"); };
  other->OnClick = [&](TObject*) { log.push_back("other"); };
  form->Show();
  // Four presses give three clicks: Enter in Transactor clicks the default BtnOk, Enter and Space
  // on other click other itself, and the last Enter finds the default button disabled and clicks
  // nothing.
  form->Transactor->PressKey(VK_RETURN);
  other->PressKey(VK_RETURN);
  other->PressKey(VK_SPACE);
  form->BtnOk->SetEnabled(false);
  form->Transactor->PressKey(VK_RETURN);
  EXPECT_EQ(log, (Log{"ok", "other", "other"}));
}

TEST_F(Keys, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
  auto form = Make<Header>();
  Log log;
  form->KeyPreview = true;
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
    log.push_back("form down " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
    if (key == VK_F2) key = 0;
  };
  form->OnKeyPress = [&](TObject*, char& key) {
    log.push_back(std::string("form press ") + key);
    // Swallows only the character: for 'X' the editor has already had its key down 88, but no text
    // comes of it, so 'Y' alone leaves "y".
    if (key == 'x') key = 0;
  };
  form->Transactor->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    log.push_back("edit down " + std::to_string(key));
  };
  form->Show();
  form->Transactor->PressKey(VK_F2);
  form->Transactor->PressKey('X');
  form->Transactor->PressKey('Y');
  EXPECT_EQ(log, (Log{"form down 113", "form down 88", "edit down 88", "form press x", "form down 89", "edit down 89",
                      "form press y"}));
  EXPECT_EQ(form->Transactor->Text(), "y");
  log.clear();
  form->KeyPreview = false;
  // The shift state is played as a real key: Shift's own press (16) reaches the editor before 'Z'
  // (90), and the character comes out as a capital.
  form->Transactor->PressKey('Z', {ssShift});
  EXPECT_EQ(log, (Log{"edit down 16", "edit down 90"}));
  EXPECT_EQ(form->Transactor->Text(), "yZ");
}

TEST_F(Keys, KeyDownSetToZeroSuppressesKeyPressAndDefaultHandling) {
  auto form = Make<Header>();
  int presses = 0;
  form->Transactor->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
    if (key == 'A' || key == VK_TAB) key = 0;
  };
  form->Transactor->OnKeyPress = [&](TObject*, char&) { ++presses; };
  form->Show();
  form->Transactor->SetFocus();
  form->Transactor->PressKey('A');
  form->Transactor->PressKey(VK_TAB);
  form->Transactor->PressKey('B');
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(form->Transactor->Text(), "b");
  EXPECT_TRUE(form->Transactor->Focused());
}

TEST_F(Keys, ArrowsAtTheEdgesOfAnEditorMoveLikeTheVoucherHeader) {
  // Left with the caret at 0 goes back, Right after the last character goes on.
  auto form = Make<Header>();
  // Runs before the editor moves its caret, so it sees the old position. After "ab" the caret is
  // at 2: the first two Lefts see 2 and 1 and only move it, the third sees 0 and queues Shift+Tab.
  auto moveAtEdges = [&](TObject* sender, WORD& key, TShiftState) {
    auto edit = static_cast<TEdit*>(sender);
    // The length is tested because a selection from the start of the text also has SelStart 0.
    if (key == VK_LEFT && edit->SelStart() == 0 && edit->SelLength() == 0) {
      keybd_event(VK_SHIFT, 0, 0, 0);
      SendTab();
      keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    } else if (key == VK_RIGHT && edit->SelStart() == edit->Text().Length()) {
      // With "ab" all selected SelStart is 0, not 2, so the first Right queues nothing; once the
      // selection has collapsed to 2, the next one does.
      SendTab();
    }
  };
  form->Excerpta->OnKeyDown = moveAtEdges;
  form->Show();
  form->Excerpta->SetFocus();
  form->Excerpta->UserType("ab");
  form->Excerpta->PressKey(VK_LEFT);
  EXPECT_EQ(form->Excerpta->SelStart(), 1);
  form->Excerpta->PressKey(VK_LEFT);
  form->Excerpta->PressKey(VK_LEFT);  // at 0 now: back to Transactor
  EXPECT_TRUE(form->Transactor->Focused());
  // Entered by Tab, the text is all selected: Right first collapses the selection to its end.
  form->Transactor->SetText("x");
  SendTab();
  Application->ProcessMessages();
  ASSERT_TRUE(form->Excerpta->Focused());
  EXPECT_EQ(form->Excerpta->SelLength(), 2);
  form->Excerpta->PressKey(VK_RIGHT);
  EXPECT_TRUE(form->Excerpta->Focused());
  form->Excerpta->PressKey(VK_RIGHT);
  EXPECT_TRUE(form->BtnOk->Focused());
}

TEST_F(Keys, CtrlVPastesIntoAnEditableEditOnly) {
  auto form = Make<Header>();
  form->Show();
  Clipboard()->SetAsText("粘贴\r\nsecond line");
  form->Transactor->SetFocus();
  keybd_event(VK_LCONTROL, 0, 0, 0);
  keybd_event('V', 0, 0, 0);
  keybd_event('V', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_LCONTROL, 0, KEYEVENTF_KEYUP, 0);
  Application->ProcessMessages();
  EXPECT_EQ(form->Transactor->Text(), "粘贴");
  EXPECT_TRUE(form->Transactor->Modified);
  form->Excerpta->SetReadOnly(true);
  form->Excerpta->PressKey('V', {ssCtrl});
  EXPECT_EQ(form->Excerpta->Text(), "");
  // The fixture does not clear the clipboard, so the text would otherwise stay there for later
  // tests.
  Clipboard()->Clear();
}

TEST_F(Keys, KeysFromAWorkerThreadWaitForTheUserInterfaceThread) {
  auto form = Make<Header>();
  form->Show();
  std::thread worker([] { SendTab(); });
  // Joining first makes sure both key events are queued before the check, so Kind keeping the
  // focus shows that queueing alone moves nothing.
  worker.join();
  EXPECT_TRUE(form->Kind->Focused());
  Application->ProcessMessages();
  EXPECT_TRUE(form->Transactor->Focused());
}

}  // namespace
}  // namespace vcltest
