/*
 * Remembers for each screen which command buttons and which of its own buttons are enabled, and
 * runs a command only if its button is. Setters create a screen's entry on first use, while
 * queries leave the map alone and answer false for an unknown screen. OnChange is called only when
 * the visible state really differs.
 */
#include "Toolbar.h"

namespace zelhost {

// The index is the button number, so the order must match the numbers the screens send.
const char* const CommandCaptions[CommandCount] = {"打开", "保存", "清除", "刷新", "追加", "插入",
                                                   "取消", "删除", "打印", "预览", "字体"};

void ToolbarState::SetEnabled(const TObject* screen, int button, bool enabled) {
  if (button < 0 || button >= CommandCount) return;
  bool& slot = FScreens[screen].Commands[static_cast<size_t>(button)];
  // A new entry starts with every command disabled, so disabling a button first is no change and
  // notifies nobody.
  if (slot == enabled) return;
  slot = enabled;
  Changed(screen);
}

bool ToolbarState::Enabled(const TObject* screen, int button) const {
  if (button < 0 || button >= CommandCount) return false;
  auto it = FScreens.find(screen);
  return it != FScreens.end() && it->second.Commands[static_cast<size_t>(button)];
}

void ToolbarState::AddUserButton(const TObject* screen, TObject* control) {
  auto& buttons = FScreens[screen].UserButtons;
  for (const UserButton& b : buttons)
    if (b.Control == control) return;
  // A state the screen sent before handing the button over holds from now on.
  auto& early = FScreens[screen].EarlyStates;
  auto sent = early.find(control);
  // A button enabled before it was handed over starts enabled here; one with no early state starts
  // disabled. The early entry is then erased, as the state now lives in the list.
  buttons.push_back({control, sent != early.end() && sent->second});
  if (sent != early.end()) early.erase(sent);
  Changed(screen);
}

void ToolbarState::SetUserButtonEnabled(const TObject* screen, const TObject* control, bool enabled) {
  ScreenState& state = FScreens[screen];
  for (UserButton& b : state.UserButtons)
    if (b.Control == control) {
      if (b.Enabled == enabled) return;
      b.Enabled = enabled;
      Changed(screen);
      return;
    }
  // No notification here, because the button is not yet among those the host can list.
  state.EarlyStates[control] = enabled;
}

bool ToolbarState::UserButtonEnabled(const TObject* screen, const TObject* control) const {
  auto it = FScreens.find(screen);
  if (it == FScreens.end()) return false;
  for (const UserButton& b : it->second.UserButtons)
    if (b.Control == control) return b.Enabled;
  return false;
}

std::vector<TObject*> ToolbarState::UserButtons(const TObject* screen) const {
  std::vector<TObject*> controls;
  auto it = FScreens.find(screen);
  if (it != FScreens.end())
    for (const UserButton& b : it->second.UserButtons) controls.push_back(b.Control);
  return controls;
}

bool ToolbarState::Dispatch(const TObject* screen, int button, const std::function<void()>& command) const {
  if (!Enabled(screen, button)) return false;
  command();
  return true;
}

bool ToolbarState::DispatchUserButton(const TObject* screen, const TObject* control,
                                      const std::function<void()>& click) const {
  if (!UserButtonEnabled(screen, control)) return false;
  click();
  return true;
}

void ToolbarState::Forget(const TObject* screen) {
  // The entry is already gone when OnChange runs, so a handler asking about this screen sees its
  // buttons disabled.
  if (FScreens.erase(screen)) Changed(screen);
}

void ToolbarState::Changed(const TObject* screen) const {
  if (OnChange) OnChange(screen);
}

}  // namespace zelhost
