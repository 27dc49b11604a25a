/*
 * Turns message box flags into the list of answers on offer, in button order, and into the answer
 * of the default button.
 */
#include "MessageBox.h"

int MessageBoxButtons(UINT flags, int* answers) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: answers[0] = IDOK, answers[1] = IDCANCEL; return 2;
    case MB_ABORTRETRYIGNORE: answers[0] = IDABORT, answers[1] = IDRETRY, answers[2] = IDIGNORE; return 3;
    case MB_YESNOCANCEL: answers[0] = IDYES, answers[1] = IDNO, answers[2] = IDCANCEL; return 3;
    case MB_YESNO: answers[0] = IDYES, answers[1] = IDNO; return 2;
    case MB_RETRYCANCEL: answers[0] = IDRETRY, answers[1] = IDCANCEL; return 2;
    default: answers[0] = IDOK; return 1;
  }
}

int MessageBoxDefaultAnswer(UINT flags) {
  int answers[3];
  int count = MessageBoxButtons(flags, answers);
  int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
  // MB_YESNO with MB_DEFBUTTON3 gives index 2 of two answers, so the first, IDYES, is used.
  return answers[index < count ? index : 0];
}
