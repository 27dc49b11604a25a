#include "shared/Keypresses.h"

#include "vcl/Application.h"
#include "winapi/Keyboard.h"

void PressTabKey() {
  // A Tab the user is pressing moves the cursor already: one key, one move.
  if (Application->KeyInDelivery() == VK_TAB) return;
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
}

void PressShiftTabKey() {
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}
