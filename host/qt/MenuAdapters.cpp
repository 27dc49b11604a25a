// Popup menus: shown as a Qt menu where the mouse is; a chosen entry is the item's user click.
#include <QCursor>
#include <QMenu>

#include "Adapters.h"
#include "QtText.h"
#include "WidgetAdapter.h"
#include "vcl/Application.h"
#include "vcl/Menus.h"

namespace zelqt {

namespace {

void FillMenu(QMenu* menu, TMenuItem* parent) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu->addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu->addMenu(MenuCaption(item->Caption()));
      sub->setEnabled(item->Enabled());
      FillMenu(sub, item);
      continue;
    }
    QAction* action = menu->addAction(MenuCaption(item->Caption()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked() || item->AutoCheck || item->RadioItem());
    action->setChecked(item->Checked());
    QObject::connect(action, &QAction::triggered, [item] { item->UserClick(); });
  }
}

class PopupMenuAdapter : public TComponentAdapter {
 public:
  explicit PopupMenuAdapter(TPopupMenu* menu) : FMenu(menu) {}
  void Attach() {}
  // Popup was called. The component's screen point is the headless screen's; the user
  // right-clicked where the mouse is.
  void VisibleChanged() override {
    QMenu menu(Places().MainWindow);
    FillMenu(&menu, FMenu->Items());
    // The item's click may free the menu: nothing of it is touched after exec returns.
    menu.exec(QCursor::pos());
    Application->ProcessMessages();
  }

 private:
  TPopupMenu* FMenu;
};

}  // namespace

void RegisterMenuAdapters() { RegisterAdapter<PopupMenuAdapter, TPopupMenu>(); }

}  // namespace zelqt
