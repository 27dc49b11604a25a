#pragma once
// Simulated key presses through keybd_event: the dialogs and entry grids move the focus by queueing
// Tab or Shift+Tab, so the form's tab order decides where the focus goes.

// Tab down and up; nothing while the key in hand is a Tab, which moves the focus itself.
void PressTabKey();
// Shift down, Tab down, Tab up, Shift up.
void PressShiftTabKey();
