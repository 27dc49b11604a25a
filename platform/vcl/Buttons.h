#pragma once
// Bitmap buttons and speed buttons.
#include "vcl/StdCtrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner);
  // A kind gives the button its modal result (bkOK also makes it the default button, bkCancel the
  // cancel button).
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind kind);
  // A bkClose button closes its form instead (no OnClick).
  void Click() override;
  TButtonLayout Layout = blGlyphLeft;
  int Spacing = 4;
  int Margin = -1;
  int NumGlyphs = 1;
  // The picture, as an index into the front end's image list (-1: none).
  int ImageIndex = -1;

 private:
  TBitBtnKind FKind = bkCustom;
};

// A button without focus. In a group (GroupIndex not 0) a click keeps it down and raises the
// others of the group; with AllowAllUp a click on the down button raises it.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  // Setting it by code fires nothing; setting it down raises the others of the group.
  bool Down() const { return FDown; }
  void SetDown(bool down);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int groupIndex);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool allowAllUp);
  bool Flat = false;
  TButtonLayout Layout = blGlyphLeft;
  int ImageIndex = -1;

 protected:
  // The user's click: the group's Down rules, then Click (OnClick).
  void DoUserClick() override;
  void Paint() override;

 private:
  void RaiseGroup();
  bool FDown = false;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
};
