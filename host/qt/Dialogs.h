#pragma once
// The host's own dialogs: logon, first start, choosing an account set.
#include <QDialog>
#include <functional>
#include <vector>

#include "core/AccountSets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace zelqt {

// User name, password and account set. Accept runs the check; a refusal shows its reason in the
// dialog, which stays open.
class LogonDialog : public QDialog {
 public:
  // check: the reason of a refusal, or empty on success. The password is wiped after the call.
  using Check = std::function<QString(const QString& user, const QString& password, int inc)>;
  LogonDialog(QWidget* parent, const std::vector<zelhost::AccountSet>& sets, Check check);

  QLineEdit* UserEdit() const { return FUser; }
  QLineEdit* PasswordEdit() const { return FPassword; }
  QLabel* MessageLabel() const { return FMessage; }
  // Puts a name into the user field and the cursor into the password field.
  void ProposeUser(const QString& user);
  void accept() override;

 private:
  Check FCheck;
  QLineEdit* FUser;
  QLineEdit* FPassword;
  QComboBox* FSets;
  QLabel* FMessage;
};

// The first start of a new database: the administrator's name and password (twice) and the name
// of the first account set.
class FirstStartDialog : public QDialog {
 public:
  // create: the reason of a failure, or empty on success.
  using Create = std::function<QString(const QString& admin, const QString& password, const QString& setName)>;
  FirstStartDialog(QWidget* parent, Create create);

  QLineEdit* AdminEdit() const { return FAdmin; }
  QLineEdit* PasswordEdit() const { return FPassword; }
  QLineEdit* ConfirmEdit() const { return FConfirm; }
  QLabel* MessageLabel() const { return FMessage; }
  void accept() override;

 private:
  Create FCreate;
  QLineEdit* FAdmin;
  QLineEdit* FPassword;
  QLineEdit* FConfirm;
  QLineEdit* FSetName;
  QLabel* FMessage;
};

// Choosing the account set to copy from.
class AccountSetDialog : public QDialog {
 public:
  AccountSetDialog(QWidget* parent, const std::vector<zelhost::AccountSet>& choices, const QString& caption);
  // 0 when nothing is chosen.
  int ChosenInc() const;
  QListWidget* List() const { return FList; }

 private:
  QListWidget* FList;
};

// Clears a QString's characters in place before it is released.
void WipeQString(QString& s);

}  // namespace zelqt
