#pragma once
// The desktop's use of vouchers as XML: the voucher list of a period, from which a stored voucher
// opens in the module's modal view, and the preview of a voucher document from a file, both under
// the host's system menu.
#include <QDialog>
#include <vector>

#include "core/Host.h"

class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TComponent;

namespace zelqt {

// The vouchers of a year's months as the voucher list export gives them (every voucher, posted or
// not); activating a row (double click, Enter) shows that voucher in the modal view.
class VoucherListDialog : public QDialog {
 public:
  VoucherListDialog(zelhost::Host& host, TComponent* owner, QWidget* parent);

  QSpinBox* FirstMonthBox() const { return FFirst; }
  QSpinBox* LastMonthBox() const { return FLast; }
  QPushButton* ListButton() const { return FList; }
  QTableWidget* Table() const { return FTable; }

  // Reads the list again for the chosen period.
  void Refresh();
  // Shows the voucher of that row in the modal view.
  void OpenRow(int row);

 private:
  struct Row {
    int Year, Month, Number;
    AnsiString Kind;
  };
  zelhost::Host& FHost;
  TComponent* FOwner;
  QSpinBox* FYear;
  QSpinBox* FFirst;
  QSpinBox* FLast;
  QPushButton* FList;
  QTableWidget* FTable;
  std::vector<Row> FRows;
};

// Shows the voucher that a document file would make, in the modal view, storing nothing; a file that
// cannot be read is reported.
void PreviewVoucherFile(zelhost::Host& host, TComponent* owner, QWidget* parent, const QString& file);

// Adds "凭证清单..." and "预览XML凭证..." to the menu.
void AddVoucherXmlActions(QMenu* menu, zelhost::Host& host, TComponent* owner, QWidget* parent);

}  // namespace zelqt
