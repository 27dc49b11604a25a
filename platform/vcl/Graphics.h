#pragma once
// Colours, fonts, brushes, pens and the canvas. The canvas records every drawing operation with the
// colours in force, so a test (and the desktop front end) can read what a draw handler chose.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Object.h"
#include "vcl/Component.h"
#include "vcl/Sets.h"
#include "vcl/Types.h"

// $00BBGGRR, or a system colour ($FF0000nn: entry nn of the system's colour scheme).
using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index)); }

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The $00BBGGRR value a colour shows as: system colours resolve through a fixed classic scheme.
TColor ColorToRGB(TColor color);

// The class library's base of assignable objects.
class TPersistent : public TObject {
 public:
  // Copies the state of a source of a kind this class knows; throws EConvertError otherwise.
  virtual void Assign(const TPersistent& source);
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// The default font of the system's screens.
extern const char* const DefaultFontName;
constexpr int DefaultFontSize = 9;

class TFont : public TPersistent {
 public:
  TFont();
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  // Points. Height is the matching character height in pixels at 96 dots per inch, negative as
  // the class library gives it.
  int Size() const { return FSize; }
  void SetSize(int size);
  int Height() const;
  void SetHeight(int height);
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& name);
  void Assign(const TPersistent& source) override;
  bool SameAs(const TFont& other) const;

  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  int FSize = DefaultFontSize;
  AnsiString FName;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle style);
  void Assign(const TPersistent& source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle style);
  void Assign(const TPersistent& source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

// Text measures of the headless canvas: a character is as wide as the code page counted it (1 or
// 2 units, see rtl/CodePage.h), a unit is half the font's pixel height.
int FontPixelHeight(const TFont& font);
int TextWidthOf(const TFont& font, const AnsiString& text);
int TextHeightOf(const TFont& font);

enum TCanvasOperationKind { coFillRect, coFrameRect, coRectangle, coTextOut, coTextRect, coMoveTo, coLineTo };

// One drawing call with the state it was drawn in.
struct TCanvasOperation {
  TCanvasOperationKind Kind = coFillRect;
  TRect Rect;    // FillRect, FrameRect, Rectangle, TextRect (the clip)
  TPoint Point;  // TextOut, TextRect: where the text starts; MoveTo, LineTo: the end point
  TPoint From;   // LineTo: where the line starts
  AnsiString Text;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = bsSolid;
  TColor PenColor = clBlack;
  TColor FontColor = clBlack;
  TFontStyles FontStyle;
};

// Receives each operation as it is drawn (the desktop front end paints it for real).
class TCanvasPainter {
 public:
  virtual ~TCanvasPainter() = default;
  virtual void Paint(const TCanvasOperation& operation) = 0;
};

class TCanvas : public TPersistent {
 public:
  TCanvas() = default;
  TFont* Font() { return &FFont; }
  TBrush* Brush() { return &FBrush; }
  TPen* Pen() { return &FPen; }
  const TFont* Font() const { return &FFont; }
  const TBrush* Brush() const { return &FBrush; }
  const TPen* Pen() const { return &FPen; }

  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void Rectangle(const TRect& rect);
  void Rectangle(int left, int top, int right, int bottom) { Rectangle(Rect(left, top, right, bottom)); }
  void TextOut(int x, int y, const AnsiString& text);
  // Text drawn from (x, y), clipped to rect.
  void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos;

  int TextWidth(const AnsiString& text) const { return TextWidthOf(FFont, text); }
  int TextHeight(const AnsiString& text) const;
  TSize TextExtent(const AnsiString& text) const { return {TextWidth(text), TextHeight(text)}; }

  // Everything drawn since the last ClearOperations, in order.
  std::vector<TCanvasOperation> Operations;
  void ClearOperations() { Operations.clear(); }
  // The last text operation that drew exactly `text`; null when none.
  const TCanvasOperation* LastText(const AnsiString& text) const;
  // The last operation of a kind; null when none.
  const TCanvasOperation* Last(TCanvasOperationKind kind) const;

  TCanvasPainter* Painter = nullptr;

 private:
  void Record(TCanvasOperation operation);
  TFont FFont;
  TBrush FBrush;
  TPen FPen;
};
