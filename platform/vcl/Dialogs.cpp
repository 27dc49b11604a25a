/*
 * Fills a message record with text, caption and buttons and hands it to the application's ShowBox,
 * whose answer MessageDlg returns and ShowMessage drops.
 */
#include "Dialogs.h"

#include "vcl/Application.h"

int MessageDlgButtonResult(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbClose: return mrClose;
    // mbHelp ends up here, since it has no modal result of its own.
    default: return mrNone;
  }
}

int MessageDlgDefaultAnswer(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mrOk;
  if (buttons.Contains(mbYes)) return mrYes;
  // Goes through the buttons in enum order, so Abort, Retry and Ignore together give mrAbort. A
  // set holding just mbHelp gives mrNone, and an empty set falls through to mrOk.
  for (int b = mbYes; b <= mbClose; ++b)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) return MessageDlgButtonResult(static_cast<TMsgDlgBtn>(b));
  return mrOk;
}

AnsiString MessageDlgCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    // mtCustom takes the application's title, or an empty caption while there is no application.
    default: return Application ? Application->Title : AnsiString();
  }
}

void ShowMessage(const AnsiString& Msg) {
  TMessageRecord message;
  message.Kind = mkShowMessage;
  message.Text = Msg;
  message.Caption = Application->Title;
  Application->ShowBox(message);
}

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  TMessageRecord message;
  message.Kind = mkMessageDlg;
  message.Text = Msg;
  message.Caption = MessageDlgCaption(DlgType);
  message.DlgType = DlgType;
  message.Buttons = Buttons;
  return Application->ShowBox(message);
}
