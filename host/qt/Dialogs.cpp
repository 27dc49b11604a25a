/*
 * Shows the dialogs for logging on, setting up a new database and choosing an account set. The
 * first two know nothing of hosts or databases: their accept methods pass the entries to a
 * callback, and an empty answer closes the dialog while any other text is shown for another try.
 * The third only holds a selection, which the caller reads through ChosenInc.
 */
#include "Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "core/FirstStart.h"

namespace zelqt {

void WipeQString(QString& s) {
  s.fill(QChar(0));
  s.clear();
}

namespace {

QLabel* NewMessageLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("message");
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
  label->setPalette(p);
  return label;
}

// QDialog::accept is virtual, so this connection reaches the accept of the derived dialogs, and
// the OK button runs their checks before anything closes.
QDialogButtonBox* NewButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("确定");
  buttons->button(QDialogButtonBox::Cancel)->setText("取消");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

LogonDialog::LogonDialog(QWidget* parent, const std::vector<zelhost::AccountSet>& sets, Check check)
    : QDialog(parent), FCheck(std::move(check)) {
  setWindowTitle("登录");
  setObjectName("LogonDialog");
  FUser = new QLineEdit(this);
  FUser->setObjectName("user");
  FPassword = new QLineEdit(this);
  FPassword->setObjectName("password");
  FPassword->setEchoMode(QLineEdit::Password);
  FSets = new QComboBox(this);
  FSets->setObjectName("inc");
  // The number is stored as the item's data as well as in its label, and accept reads the data:
  // set 3 shows as "3" and its name but yields the integer 3.
  for (const auto& s : sets) FSets->addItem(QString::number(s.Inc) + "  " + Q(s.Name), s.Inc);
  FMessage = NewMessageLabel(this);
  auto* form = new QFormLayout;
  form->addRow("用户名:", FUser);
  form->addRow("口令:", FPassword);
  form->addRow("帐套:", FSets);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(FMessage);
  layout->addWidget(NewButtons(this));
  setMinimumWidth(360);
}

// With a name filled in, only the password is left to type, so the focus moves there. An empty
// proposal changes nothing.
void LogonDialog::ProposeUser(const QString& user) {
  if (user.isEmpty()) return;
  FUser->setText(user);
  FPassword->setFocus();
}

void LogonDialog::accept() {
  QString password = FPassword->text();
  // Without any account set the combo box has no current data, and the number passed on is 0.
  QString refusal = FCheck(FUser->text(), password, FSets->currentData().toInt());
  WipeQString(password);
  if (refusal.isEmpty()) {
    FPassword->clear();
    QDialog::accept();
    return;
  }
  FMessage->setText(refusal);
  // After a refusal the user name and account set stay, and only the password has to be typed
  // again.
  FPassword->clear();
  FPassword->setFocus();
}

FirstStartDialog::FirstStartDialog(QWidget* parent, Create create) : QDialog(parent), FCreate(std::move(create)) {
  setWindowTitle("建立新数据库");
  setObjectName("FirstStartDialog");
  auto* intro = new QLabel("这是第一次启动: 请为管理员设置口令 (至少 8 个字符)。", this);
  intro->setWordWrap(true);
  FAdmin = new QLineEdit(Q(zelhost::DefaultAdminName), this);
  FAdmin->setObjectName("admin");
  FPassword = new QLineEdit(this);
  FPassword->setObjectName("password");
  FPassword->setEchoMode(QLineEdit::Password);
  FConfirm = new QLineEdit(this);
  FConfirm->setObjectName("confirm");
  FConfirm->setEchoMode(QLineEdit::Password);
  FSetName = new QLineEdit(Q(zelhost::DefaultAccountSetName), this);
  FSetName->setObjectName("setName");
  FMessage = NewMessageLabel(this);
  auto* form = new QFormLayout;
  form->addRow("管理员:", FAdmin);
  form->addRow("口令:", FPassword);
  form->addRow("再输入一次:", FConfirm);
  form->addRow("第一个帐套:", FSetName);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(FMessage);
  layout->addWidget(NewButtons(this));
  setMinimumWidth(400);
}

// The callback runs only when both entries match, so a mistyped password never reaches the
// database. That match is the dialog's one test of its own; every other reason for refusal comes
// from the callback. Both password fields are emptied whatever the outcome, while the two names
// stay for the next try.
void FirstStartDialog::accept() {
  QString password = FPassword->text();
  QString confirm = FConfirm->text();
  QString problem;
  if (password != confirm)
    problem = "两次输入的口令不同";
  else
    problem = FCreate(FAdmin->text(), password, FSetName->text());
  WipeQString(password);
  WipeQString(confirm);
  FPassword->clear();
  FConfirm->clear();
  if (problem.isEmpty()) {
    QDialog::accept();
    return;
  }
  FMessage->setText(problem);
  FPassword->setFocus();
}

AccountSetDialog::AccountSetDialog(QWidget* parent, const std::vector<zelhost::AccountSet>& choices,
                                   const QString& caption)
    : QDialog(parent) {
  // The caller's caption goes in front: "切换帐套" becomes "切换帐套 - 选择帐套".
  setWindowTitle(caption.isEmpty() ? QString("选择帐套") : caption + " - 选择帐套");
  setObjectName("AccountSetDialog");
  FList = new QListWidget(this);
  FList->setObjectName("incs");
  for (const auto& s : choices) {
    auto* item = new QListWidgetItem(QString::number(s.Inc) + "  " + Q(s.Name), FList);
    item->setData(Qt::UserRole, s.Inc);
  }
  // The first row is preselected, so confirming at once still gives a choice.
  if (FList->count() > 0) FList->setCurrentRow(0);
  connect(FList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("从哪个帐套复制:", this));
  layout->addWidget(FList);
  layout->addWidget(NewButtons(this));
}

// Returns 0 when no row is current, as with an empty list.
int AccountSetDialog::ChosenInc() const {
  QListWidgetItem* item = FList->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace zelqt
