#pragma once
// The up-down buttons and the track bar: a position between a minimum and a maximum.
//
// TUpDown keeps whatever Position code gives it (no clamping); the user's clicks step by
// Increment within Min..Max (or wrap round with Wrap). TTrackBar keeps its Position within
// Min..Max and fires OnChange on every change, by code or by the user.
#include <functional>

#include "vcl/Controls.h"

enum TUDBtnType { btNext, btPrev };
enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };

using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);

  int Min() const { return FMin; }
  void SetMin(int min);
  int Max() const { return FMax; }
  void SetMax(int max);
  int Position() const { return FPosition; }
  // No clamping; the associated control shows the new position.
  void SetPosition(int position);
  // The edit that shows the position as its text (null: none).
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* associate);
  int Increment = 1;
  bool Wrap = false;
  bool ArrowKeys = true;
  bool Thousands = true;
  TUDOrientation Orientation = udVertical;
  TUDAlignButton AlignButton = udRight;

  // The button that was clicked (the class library's signature, not TControl's).
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

  // The user clicks the up (btNext) or down (btPrev) button: OnChanging, the step, OnClick.
  void UserClickButton(TUDBtnType button);

 protected:
  void Notification(TComponent* component, bool inserted) override;
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;

 private:
  void Step(TUDBtnType button);
  void ShowPosition();
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  TWinControl* FAssociate = nullptr;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* AOwner);

  int Min() const { return FMin; }
  void SetMin(int min);
  int Max() const { return FMax; }
  void SetMax(int max);
  int Position() const { return FPosition; }
  // Clamped to Min..Max; OnChange when it changed.
  void SetPosition(int position);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int frequency);
  // Steps of the arrow keys and of Page Up / Page Down.
  int LineSize = 1;
  int PageSize = 2;
  TTrackBarOrientation Orientation = trHorizontal;
  TTickStyle TickStyle = tsAuto;
  TTickMark TickMarks = tmBottomRight;

  TNotifyEvent OnChange;

  // The user drags the thumb to a position (clamped).
  void UserSetPosition(int position);

 protected:
  virtual void Changed();
  bool FocusOnClick() const override { return true; }
  bool WantsKey(WORD key, TShiftState shift) const override;
  // Arrows step by LineSize, Page Up / Down by PageSize, Home / End go to the ends.
  void DefaultKeyDown(WORD& key, TShiftState shift) override;

 private:
  int FMin = 0;
  int FMax = 10;
  int FPosition = 0;
  int FFrequency = 1;
};
