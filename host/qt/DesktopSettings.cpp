#include "DesktopSettings.h"

#include <QFile>
#include <QSettings>

namespace zelqt {

namespace {

// The file names who works with the books on this computer: its owner's only, as the database is.
void Store(const char* key, const QVariant& value) {
  QSettings settings("zel", "zelhost");
  settings.setValue(key, value);
  settings.sync();
  QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QString LastUser() { return QSettings("zel", "zelhost").value("logon/lastUser").toString(); }

void SetLastUser(const QString& user) { Store("logon/lastUser", user); }

QByteArray WindowGeometry() { return QSettings("zel", "zelhost").value("window/geometry").toByteArray(); }

void SetWindowGeometry(const QByteArray& geometry) { Store("window/geometry", geometry); }

}  // namespace zelqt
