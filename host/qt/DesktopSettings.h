#pragma once
// What the desktop remembers between runs on this computer, outside the database: the last user
// who logged on (proposed by the logon dialog) and the main window's size and place.
#include <QByteArray>
#include <QString>

namespace zelqt {

QString LastUser();
void SetLastUser(const QString& user);
QByteArray WindowGeometry();
void SetWindowGeometry(const QByteArray& geometry);

}  // namespace zelqt
