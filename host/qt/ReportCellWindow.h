#pragma once
// The report-cell window in the desktop: its entry in the host's "系统" menu.
class QMdiArea;
class QMenu;
class QWidget;
class TComponent;
class TForm;

namespace zelhost {
class Host;
}

namespace zelqt {

// Opens the report-cell window as an MDI child owned by `owner` (the host's main form); a window
// that cannot be made says why in a message box and gives null.
TForm* OpenReportCellWindow(zelhost::Host& host, TComponent* owner, QMdiArea* area, QWidget* parent);

// Adds "报表单元取数" to `menu`; the entry opens the window.
void AddReportCellEntry(QMenu* menu, zelhost::Host& host, TComponent* owner, QMdiArea* area, QWidget* parent);

}  // namespace zelqt
