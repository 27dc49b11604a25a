#pragma once
// The state of the host toolbar per screen. A screen switches its buttons one by one after every
// change of its state; the host shows the active screen's state and sends a command only when the
// active screen has enabled its button. A button a screen never switched is disabled.
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Object.h"

namespace zelhost {

// The eleven command buttons in the order of the screens' commands (Open ... Font); the screens'
// own buttons come after them.
constexpr int CommandCount = 11;
// The button number that stands for a screen's own buttons.
constexpr int UserButtonNumber = 11;

// The toolbar text of each command button.
extern const char* const CommandCaptions[CommandCount];

class ToolbarState {
 public:
  // button 0 to 10; other numbers are ignored.
  void SetEnabled(const TObject* screen, int button, bool enabled);
  bool Enabled(const TObject* screen, int button) const;

  // A screen's own button, handed over once; it starts disabled.
  void AddUserButton(const TObject* screen, TObject* control);
  // For a control not handed over yet, the last state sent is kept and applies when it is.
  void SetUserButtonEnabled(const TObject* screen, const TObject* control, bool enabled);
  bool UserButtonEnabled(const TObject* screen, const TObject* control) const;
  std::vector<TObject*> UserButtons(const TObject* screen) const;

  // Runs `command` only when the screen enabled the button; true when it ran.
  bool Dispatch(const TObject* screen, int button, const std::function<void()>& command) const;
  bool DispatchUserButton(const TObject* screen, const TObject* control, const std::function<void()>& click) const;

  // Drops everything known about a screen that is gone.
  void Forget(const TObject* screen);

  // Called after every change, with the screen whose state changed.
  std::function<void(const TObject* screen)> OnChange;

 private:
  struct UserButton {
    TObject* Control = nullptr;
    bool Enabled = false;
  };
  struct ScreenState {
    std::array<bool, CommandCount> Commands{};
    std::vector<UserButton> UserButtons;
    std::map<const TObject*, bool> EarlyStates;
  };
  void Changed(const TObject* screen) const;

  std::map<const TObject*, ScreenState> FScreens;
};

}  // namespace zelhost
