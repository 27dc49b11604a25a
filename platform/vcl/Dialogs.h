#pragma once
// The class library's message dialogs. Like every message box they go through the application's
// message hook (TApplication::MessageHook), which records them and answers them.
#include "rtl/AnsiString.h"
#include "vcl/Sets.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// A box with the message and an OK button, captioned with the application's title.
void ShowMessage(const AnsiString& Msg);
// Returns the modal result of the button chosen (mrYes, mrOk ...). Unanswered, the default button
// answers: OK when offered, else Yes, else the first button.
int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// The answer of an unanswered MessageDlg.
int MessageDlgDefaultAnswer(TMsgDlgButtons Buttons);
// The modal result a button gives.
int MessageDlgButtonResult(TMsgDlgBtn button);
// The caption MessageDlg uses for a dialog type ("Warning", "Error" ...; the title for mtCustom).
AnsiString MessageDlgCaption(TMsgDlgType DlgType);
