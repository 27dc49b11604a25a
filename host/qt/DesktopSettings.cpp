/*
 * Keeps the last user and the window geometry in QSettings, opening the store anew for each call.
 * A value that was never stored reads back empty, which callers take as nothing remembered.
 */
#include "DesktopSettings.h"

#include <QSettings>

namespace zelqt {

QString LastUser() { return QSettings("zel", "zelhost").value("logon/lastUser").toString(); }

void SetLastUser(const QString& user) { QSettings("zel", "zelhost").setValue("logon/lastUser", user); }

QByteArray WindowGeometry() { return QSettings("zel", "zelhost").value("window/geometry").toByteArray(); }

void SetWindowGeometry(const QByteArray& geometry) {
  QSettings("zel", "zelhost").setValue("window/geometry", geometry);
}

}  // namespace zelqt
