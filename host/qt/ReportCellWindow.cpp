/*
 * Opens the report-cell form and brings its MDI window to the front, or reports why it could not;
 * the menu entry added here does the same on a click.
 */
#include "ReportCellWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>

#include "Adapters.h"
#include "QtText.h"
#include "core/Host.h"
#include "core/ReportCellForm.h"
#include "vcl/Application.h"

namespace zelqt {

TForm* OpenReportCellWindow(zelhost::Host& host, TComponent* owner, QMdiArea* area, QWidget* parent) {
  AnsiString error;
  TForm* form = nullptr;
  try {
    // Thrown inside the try so that a missing module ends in the same message box as a failed
    // creation.
    if (!host.ModuleOf()) throw Exception("没有载入模块");
    form = Create<zelhost::TReportCellForm>(owner, host, *host.ModuleOf());
    form->Show();
    Application->ProcessMessages();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.IsEmpty()) {
    QMessageBox::warning(parent, "无法打开", Q("“报表单元取数”无法打开: " + error));
    return nullptr;
  }
  if (QMdiSubWindow* sub = SubWindowOf(form)) area->setActiveSubWindow(sub);
  return form;
}

void AddReportCellEntry(QMenu* menu, zelhost::Host& host, TComponent* owner, QMdiArea* area, QWidget* parent) {
  QAction* entry = menu->addAction("报表单元取数(&R)");
  entry->setObjectName("ReportCellWindow");
  // With parent as context the connection ends when parent is destroyed; until then host, owner
  // and area must stay alive.
  QObject::connect(entry, &QAction::triggered, parent,
                   [&host, owner, area, parent] { OpenReportCellWindow(host, owner, area, parent); });
}

}  // namespace zelqt
