#pragma once
// The buttons inside the grid's and edits' cells: a drop-down arrow, an ellipsis, up-down arrows,
// plus and minus.
#include <functional>
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Object.h"

class TControl;

enum TEditButtonStyleEh {
  ebsDropDownEh,
  ebsEllipsisEh,
  ebsGlyphEh,
  ebsUpDownEh,
  ebsPlusEh,
  ebsMinusEh,
  ebsAltDropDownEh,
  ebsAltUpDownEh
};

// A button was pressed; set Handled to skip the control's own action.
using TButtonClickEventEh = std::function<void(TObject* Sender, bool& Handled)>;

class TEditButtonEh : public TObject {
 public:
  explicit TEditButtonEh(std::function<void()> changed) : FChanged(std::move(changed)) {}
  TEditButtonStyleEh Style() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh style);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // 0: the default width.
  int Width = 0;
  AnsiString Hint;
  TButtonClickEventEh OnClick;

 private:
  std::function<void()> FChanged;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  bool FVisible = true;
  bool FEnabled = true;
};

class TEditButtonsEh : public TObject {
 public:
  explicit TEditButtonsEh(std::function<void()> changed) : FChanged(std::move(changed)) {}
  TEditButtonEh* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  // EInvalidOperation out of range.
  TEditButtonEh* Items(int index) const;
  TEditButtonEh* operator[](int index) const { return Items(index); }
  void Delete(int index);
  void Clear();

 private:
  std::function<void()> FChanged;
  std::vector<std::unique_ptr<TEditButtonEh>> FItems;
};
