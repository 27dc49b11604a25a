#pragma once
// The desktop front end's adapters: one per component class, registered in the component model's
// adapter table, and the application's modal runner and message-box hook.
class QMdiSubWindow;
class TCustomForm;

namespace zelqt {

// Every adapter of the front end.
void RegisterAdapters();
void RegisterStandardAdapters();
void RegisterFormAdapters();
void RegisterMenuAdapters();
void RegisterViewAdapters();
void UnregisterAdapters();

// The form an MDI sub-window shows, and the other way round; null for windows of no form.
TCustomForm* FormOf(QMdiSubWindow* window);
QMdiSubWindow* SubWindowOf(const TCustomForm* form);

// Modal forms run a nested event loop until the form closes; message boxes are Qt message boxes.
void InstallModalRunner();
void InstallMessageHook();

}  // namespace zelqt
