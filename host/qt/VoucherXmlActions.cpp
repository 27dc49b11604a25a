#include "VoucherXmlActions.h"

#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "QtText.h"
#include "hostdata/Voucherdatalists.h"
#include "hostdata/Voucherinterfaces.h"
#include "rtl/Strings.h"
#include "xmldoc/XMLDoc.h"

namespace zelqt {

namespace {

QSpinBox* SpinBox(int low, int high, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  // The range comes first: a new spin box reaches only to 99 and would clamp a year to that.
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

// A missing child reads as empty text, which the number conversions in Refresh turn into 0 instead
// of failing.
AnsiString ChildText(TXMLNode* node, const char* name) {
  TXMLNode* child = node->ChildNodes()->FindNode(name);
  return child ? child->Text() : AnsiString();
}

}  // namespace

VoucherListDialog::VoucherListDialog(zelhost::Host& host, TComponent* owner, QWidget* parent)
    : QDialog(parent), FHost(host), FOwner(owner) {
  setWindowTitle("凭证清单");
  resize(720, 420);
  auto* layout = new QVBoxLayout(this);
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel("年度", this));
  period->addWidget(FYear = SpinBox(1900, 9999, QDate::currentDate().year(), this));
  period->addWidget(new QLabel("起始月", this));
  period->addWidget(FFirst = SpinBox(1, 12, 1, this));
  period->addWidget(new QLabel("终止月", this));
  period->addWidget(FLast = SpinBox(1, 12, 12, this));
  period->addWidget(FList = new QPushButton("查询(&Q)", this));
  period->addStretch();
  layout->addLayout(period);
  FTable = new QTableWidget(0, 6, this);
  FTable->setHorizontalHeaderLabels({"月", "类别", "凭证号", "日", "摘要", "行数"});
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(FTable);
  auto* close = new QPushButton("关闭", this);
  // Buttons in a dialog are auto-default and would take the Enter key. With both switched off,
  // Enter in the table opens the row.
  close->setAutoDefault(false);
  FList->setAutoDefault(false);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(FList, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(FTable, &QTableWidget::cellActivated, this, [this](int row, int) { OpenRow(row); });
}

void VoucherListDialog::Refresh() {
  FTable->setRowCount(0);
  FRows.clear();
  try {
    const zelhost::SharedLibrary& module = FHost.ModuleOf()->Library();
    auto list = module.Require<TGetVoucherDataListFunc>("GetVoucherDataList");
    auto newForm = module.Require<TNewUserFormFunc>("NewUserForm");
    std::unique_ptr<TUserForm> form(newForm(FOwner));
    std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
    TStringList none;
    list(form.get(), document.get(), FYear->value(), FFirst->value(), FLast->value(), &none);
    TXMLNode* root = document->DocumentElement();
    if (!root) return;  // the export has reported why
    TXMLNodeList* vouchers = root->ChildNodes();
    for (int i = 0; i < vouchers->Count(); ++i) {
      TXMLNode* v = vouchers->Nodes(i);
      Row row{StrToIntDef(ChildText(v, "Year"), 0), StrToIntDef(ChildText(v, "Month"), 0),
              StrToIntDef(ChildText(v, "Number"), 0), ChildText(v, "Code")};
      FRows.push_back(row);
      int r = FTable->rowCount();
      FTable->insertRow(r);
      TXMLNode* records = v->ChildNodes()->FindNode("Records");
      const AnsiString cells[] = {IntToStr(row.Month),      row.Kind,
                                  IntToStr(row.Number),     ChildText(v, "Day"),
                                  ChildText(v, "Excerpta"), IntToStr(records ? records->ChildNodes()->Count() : 0)};
      for (int c = 0; c < 6; ++c) FTable->setItem(r, c, new QTableWidgetItem(Q(cells[c])));
    }
    if (FTable->rowCount() > 0) FTable->selectRow(0);
    FTable->setFocus();
  } catch (const Exception& e) {
    QMessageBox::warning(this, "凭证清单", Q(e.Message));
  }
}

void VoucherListDialog::OpenRow(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size())) return;
  const Row& r = FRows[static_cast<size_t>(row)];
  try {
    auto show = FHost.ModuleOf()->Library().Require<TShowVoucherFunc>("ShowVoucher");
    show(FOwner, r.Year, r.Month, r.Kind, r.Number);
  } catch (const Exception& e) {
    QMessageBox::warning(this, "凭证清单", Q(e.Message));
  }
}

void PreviewVoucherFile(zelhost::Host& host, TComponent* owner, QWidget* parent, const QString& file) {
  try {
    auto preview = host.ModuleOf()->Library().Require<TVoucherInterfaceFunc>("VoucherInterface");
    std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
    document->LoadFromFile(A(file));
    // A result of 0 is reported as an unreadable file; a failure that throws, in loading or in the
    // module, reaches the handler below. The document stays owned here and lives until the preview
    // returns.
    if (preview(owner, document.get(), false) == 0)
      QMessageBox::warning(parent, "预览XML凭证", "XML 凭证无法读取: " + file);
  } catch (const Exception& e) {
    QMessageBox::warning(parent, "预览XML凭证", Q(e.Message));
  }
}

void AddVoucherXmlActions(QMenu* menu, zelhost::Host& host, TComponent* owner, QWidget* parent) {
  QAction* list = menu->addAction("凭证清单(&V)...");
  list->setObjectName("VoucherList");
  QObject::connect(list, &QAction::triggered, parent, [&host, owner, parent] {
    VoucherListDialog dialog(host, owner, parent);
    dialog.Refresh();
    dialog.exec();
  });
  QAction* preview = menu->addAction("预览XML凭证(&E)...");
  preview->setObjectName("VoucherPreview");
  QObject::connect(preview, &QAction::triggered, parent, [&host, owner, parent] {
    QString file = QFileDialog::getOpenFileName(parent, "预览XML凭证", QString(), "XML 文件 (*.xml);;所有文件 (*)",
                                                nullptr, QFileDialog::DontUseNativeDialog);
    if (!file.isEmpty()) PreviewVoucherFile(host, owner, parent, file);
  });
}

}  // namespace zelqt
