#pragma once
// What the front-end tests share: one QApplication on Qt's offscreen platform, answering the next
// modal window, the screenshot folder, and the Qt widget that mirrors a component.
#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string>

#include "qt/WidgetAdapter.h"

namespace desktoptest {

// Runs `act` on the next modal window that comes up (a dialog's exec, a modal form, a message box).
// A window that `act` leaves open is closed after a few seconds, and the test fails instead of
// hanging.
void WhenModal(std::function<void(QWidget*)> act);

// Lets both event loops (Qt's and the component model's) run, and gives the main window back its
// activation when a dialog closed (the offscreen platform has no window system to do it).
void Settle();

// The visible push button of a dialog by its text; a failure of the test when there is none.
QAbstractButton* ButtonOf(QWidget* dialog, const QString& text);

// The folder of the screenshots and other artefacts of the front-end tests.
std::string ShotFolder();

template <class W>
W* WidgetOf(const TControl* control) {
  zelqt::WidgetAdapter* adapter = zelqt::WidgetAdapter::Of(control);
  return adapter ? qobject_cast<W*>(adapter->Widget()) : nullptr;
}

}  // namespace desktoptest
