#pragma once
// Panels, bevels, radio groups, labelled edits, paint boxes, splitters and timers.
#include "vcl/StdCtrls.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel bevel);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel bevel);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int width);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int width);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  TBorderStyle BorderStyle = bsNone;

 protected:
  // Aligned children keep clear of the bevels and the border.
  void AdjustClientRect(TRect& rect) const override;
  void Paint() override;
  void TextChanged() override;

 private:
  TPanelBevel FBevelOuter = bvRaised;
  TPanelBevel FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle style);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

// A group of choices shown as radio buttons, one per item.
class TCustomRadioGroup : public TCustomGroupBox {
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  TStrings* Items() const { return FItems.get(); }
  // Setting a different index, by code too, fires OnClick; out of range gives -1.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  int Columns() const { return FColumns; }
  void SetColumns(int columns);
  // The user clicks the item's button.
  void UserChoose(int index);

 protected:
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void Paint() override;

 private:
  void ItemsChanged();
  std::unique_ptr<TControlStrings> FItems;
  int FItemIndex = -1;
  int FColumns = 1;
};

class TRadioGroup : public TCustomRadioGroup {
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// The label of a TLabeledEdit: it follows the edit's parent, place and visibility.
class TBoundLabel : public TCustomLabel {
 public:
  explicit TBoundLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TLabeledEdit : public TCustomEdit {
 public:
  explicit TLabeledEdit(TComponent* AOwner);
  TBoundLabel* EditLabel() const { return FEditLabel; }
  TLabelPosition LabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TLabelPosition position);
  int LabelSpacing() const { return FLabelSpacing; }
  void SetLabelSpacing(int spacing);

 protected:
  void ParentChanged() override;
  void BoundsChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void Notification(TComponent* component, bool inserted) override;

 private:
  void PlaceLabel();
  TBoundLabel* FEditLabel = nullptr;
  TLabelPosition FLabelPosition = lpAbove;
  int FLabelSpacing = 3;
};

// A control that the form paints in OnPaint.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

// The bar between two aligned controls that the user drags to resize the one before it.
class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* AOwner);
  int MinSize = 30;
  // The user drags the splitter by `delta` pixels (right or down positive).
  void UserDrag(int delta);
  TNotifyEvent OnMoved;

 private:
  TControl* FindResized() const;
};

// Fires OnTimer every Interval milliseconds while Enabled. Headless there is no clock: the front
// end (or a test) calls Tick.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned interval);
  // One period has passed: OnTimer when enabled.
  void Tick();
  TNotifyEvent OnTimer;
  TComponentAdapter* Adapter() const { return FAdapter.Get(); }
  void AfterConstruction() override;

 private:
  bool FEnabled = true;
  unsigned FInterval = 1000;
  TAdapterSlot FAdapter;
};
