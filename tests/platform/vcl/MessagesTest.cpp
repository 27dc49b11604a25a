/*
 * Checks message boxes, exception reporting, hints and the clipboard without anyone at the screen.
 * A box is answered by MessageHook if one is set and otherwise by its default button, and is
 * recorded with that answer in MessageLog, which the tests read back in order. Application and
 * Clipboard() are shared objects, so handlers that capture a test's locals must not outlive them.
 */
#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Messages = VclTest;

TEST_F(Messages, EveryBoxIsRecordedAndAnsweredByTheHook) {
  Application->Title = "总帐";
  std::vector<TMessageKind> asked;
  Application->MessageHook = [&](const TMessageRecord& m) {
    asked.push_back(m.Kind);
    // Dialogs describe their buttons as a set and answer with mr values, the other kinds use flags
    // and ID values, so the kind is tested first. ShowMessage has no Yes/No flag and gets IDOK.
    if (m.Kind == mkMessageDlg) return m.Buttons.Contains(mbNo) ? mrNo : mrOk;
    return (m.Flags & MB_YESNO) ? IDYES : IDOK;
  };
  EXPECT_EQ(Application->MessageBox("删除当前科目?", "确认", MB_YESNO | MB_ICONQUESTION), IDYES);
  ShowMessage("保存完毕");
  EXPECT_EQ(MessageDlg("凭证不平衡", mtWarning, mbYesNo), mrNo);
  // An assertion rather than an expectation, since the lines below index all three records.
  ASSERT_EQ(Application->MessageLog.size(), 3u);
  const TMessageRecord& box = Application->MessageLog[0];
  EXPECT_EQ(box.Text, "删除当前科目?");
  EXPECT_EQ(box.Caption, "确认");
  EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(box.Answer, IDYES);
  // ShowMessage takes its caption from Application->Title, while MessageDlg derives it from the
  // dialog type.
  EXPECT_EQ(Application->MessageLog[1].Caption, "总帐");
  EXPECT_EQ(Application->MessageLog[2].DlgType, mtWarning);
  EXPECT_EQ(Application->MessageLog[2].Caption, "Warning");
  EXPECT_EQ(Application->MessageLog[2].Answer, mrNo);
  EXPECT_EQ(asked, (std::vector<TMessageKind>{mkMessageBox, mkShowMessage, mkMessageDlg}));
  Application->Title = "";
}

TEST_F(Messages, UnansweredBoxesTakeTheDefaultButton) {
  // MB_DEFBUTTON2 makes the second button, Cancel, the answer; without such a flag the first one
  // is taken, as in the next call.
  EXPECT_EQ(Application->MessageBox("?", "", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(Application->MessageBox("?", "", MB_YESNO), IDYES);
  EXPECT_EQ(MessageDlg("?", mtConfirmation, mbYesNoCancel), mrYes);
  EXPECT_EQ(MessageDlg("?", mtConfirmation, TMsgDlgButtons{mbNo, mbCancel}), mrNo);
  EXPECT_EQ(MessageDlg("?", mtError, mbOKCancel), mrOk);
  EXPECT_EQ(Application->MessageLog.size(), 5u);
}

TEST_F(Messages, HandleExceptionShowsAllButAbort) {
  // Without a handler, exceptions end up as recorded boxes.
  Application->OnException = nullptr;
  // Throws the error with its own type and calls HandleException inside the catch block, where the
  // exception is still current; no exception is passed as an argument.
  auto raise = [](auto error) {
    try {
      throw error;
    } catch (...) {
      Application->HandleException(nullptr);
    }
  };
  raise(EAbort());
  raise(EDatabaseError("duplicate key"));
  raise(std::runtime_error("plain"));
  // Three were raised but EAbort leaves no record. A plain std::runtime_error is shown just like
  // the library's own exceptions.
  ASSERT_EQ(Application->MessageLog.size(), 2u);
  EXPECT_EQ(Application->MessageLog[0].Kind, mkException);
  EXPECT_EQ(Application->MessageLog[0].Flags, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(Application->MessageLog[1].Text, "plain");
  TObject* sender = nullptr;
  AnsiString text;
  TObject marker;
  Application->OnException = [&](TObject* s, Exception& e) {
    sender = s;
    text = e.Message;
  };
  try {
    throw EConvertError("not a number");
  } catch (...) {
    Application->HandleException(&marker);
  }
  EXPECT_EQ(sender, &marker);
  EXPECT_EQ(text, "not a number");
  // The handler replaces the box, so the count is still 2.
  EXPECT_EQ(Application->MessageLog.size(), 2u);
}

TEST_F(Messages, SettingTheHintRunsOnHintEveryTime) {
  std::vector<AnsiString> shown;
  Application->OnHint = [&](TObject* sender) {
    EXPECT_EQ(sender, Application);
    shown.push_back(Application->Hint());
  };
  Application->SetHint("不能是负数");
  Application->SetHint("不能是负数");  // the same refusal again is shown again
  Application->SetHint("");
  // The handler captures the local vector, so it is removed before the test ends.
  Application->OnHint = nullptr;
  EXPECT_EQ(shown, (std::vector<AnsiString>{"不能是负数", "不能是负数", ""}));
}

TEST_F(Messages, ClipboardHoldsText) {
  TClipboard* clipboard = Clipboard();
  int changes = 0;
  clipboard->OnChange = [&] { ++changes; };
  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
  // Between Open and Close notifications are held back: Clear made changes 1, the two SetAsText
  // calls leave it there, and Close raises it to 2 with a single call.
  clipboard->Open();
  clipboard->SetAsText("");
  clipboard->SetAsText("1001 现金");
  EXPECT_EQ(changes, 1);  // once the last Close comes
  clipboard->Close();
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(clipboard->HasFormat(CF_TEXT));
  EXPECT_EQ(clipboard->AsText(), "1001 现金");
  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
  clipboard->OnChange = nullptr;
}

}  // namespace
}  // namespace vcltest
