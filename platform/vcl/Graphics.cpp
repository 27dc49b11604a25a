/*
 * Provides the drawing tools, text measurement and a canvas that records what is drawn. Fonts,
 * brushes and pens call OnChange when a setter alters them, so their owner can react. Each drawing
 * method of the canvas builds an operation and passes it to Record, which adds the current tool
 * settings, stores it and hands it to the Painter if there is one. Text sizes are computed from
 * the font size alone, without a real device.
 */
#include "Graphics.h"

#include <algorithm>
#include <cstdlib>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

const char* const DefaultFontName = "宋体";

// A top byte of FF marks a system colour whose low byte is an index into the table; any other
// value is returned unchanged. 0xFF00000F has index 15 and gives 0xF0F0F0. The table has 25
// entries, and an index from 25 up gives black.
TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color;
  // A classic light scheme, so that every system colour shows the same everywhere.
  static const TColor scheme[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
      0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
      0x000000, 0x544E43, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF,
  };
  unsigned index = static_cast<std::uint32_t>(color) & 0xFFu;
  return index < sizeof scheme / sizeof scheme[0] ? scheme[index] : clBlack;
}

// The fallback for a source of the wrong class: the overrides below call it when their cast fails,
// and it always throws.
void TPersistent::Assign(const TPersistent& source) {
  throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

TFont::TFont() : FName(DefaultFontName) {}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetColor(TColor color) {
  // Setting the same value sends no notice, which also stops a handler that sets the value again
  // from looping.
  if (FColor == color) return;
  FColor = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (FStyle == style) return;
  FStyle = style;
  Changed();
}

void TFont::SetSize(int size) {
  if (FSize == size) return;
  FSize = size;
  Changed();
}

// Converts points to pixels at 96 per inch, rounded to the nearest; the result is negative,
// meaning character height. Size 9 gives (864 + 36) / 72 = 12, so -12.
int TFont::Height() const { return -((FSize * 96 + 36) / 72); }

// The sign is dropped and the result rounded to whole points: -12 gives (864 + 48) / 96 = 9, the
// size it came from.
void TFont::SetHeight(int height) { SetSize((std::abs(height) * 72 + 48) / 96); }

void TFont::SetName(const AnsiString& name) {
  if (FName == name) return;
  FName = name;
  Changed();
}

bool TFont::SameAs(const TFont& other) const {
  return FColor == other.FColor && FStyle == other.FStyle && FSize == other.FSize && FName == other.FName;
}

void TFont::Assign(const TPersistent& source) {
  auto font = dynamic_cast<const TFont*>(&source);
  if (!font) return TPersistent::Assign(source);
  // An equal font sends no notice; otherwise all four fields are copied first, so the handler runs
  // once and sees the complete font.
  if (SameAs(*font)) return;
  FColor = font->FColor;
  FStyle = font->FStyle;
  FSize = font->FSize;
  FName = font->FName;
  Changed();
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}

void TBrush::SetColor(TColor color) {
  if (FColor == color) return;
  FColor = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  Changed();
}

void TBrush::Assign(const TPersistent& source) {
  auto brush = dynamic_cast<const TBrush*>(&source);
  if (!brush) return TPersistent::Assign(source);
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  Changed();
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor color) {
  if (FColor == color) return;
  FColor = color;
  Changed();
}

void TPen::SetWidth(int width) {
  if (FWidth == width) return;
  FWidth = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  Changed();
}

void TPen::Assign(const TPersistent& source) {
  auto pen = dynamic_cast<const TPen*>(&source);
  if (!pen) return TPersistent::Assign(source);
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  Changed();
}

// At least 1, so that a font of size 0 still has a height.
int FontPixelHeight(const TFont& font) { return std::max(1, -font.Height()); }

// Takes each unit of AnsiWidth as half the font height, rounded up. At size 9 the height is 12 and
// a unit 6 pixels, so a text of width 5 measures 30.
int TextWidthOf(const TFont& font, const AnsiString& text) {
  return AnsiWidth(text) * std::max(1, (FontPixelHeight(font) + 1) / 2);
}

int TextHeightOf(const TFont& font) { return FontPixelHeight(font); }

int TCanvas::TextHeight(const AnsiString&) const { return TextHeightOf(FFont); }

// Takes the operation by value and stamps it with the tools as they are now, so later changes of
// colour or style do not alter what is already recorded.
void TCanvas::Record(TCanvasOperation operation) {
  operation.BrushColor = FBrush.Color();
  operation.BrushStyle = FBrush.Style();
  operation.PenColor = FPen.Color();
  operation.FontColor = FFont.Color();
  operation.FontStyle = FFont.Style();
  Operations.push_back(operation);
  if (Painter) Painter->Paint(Operations.back());
}

void TCanvas::FillRect(const TRect& rect) {
  TCanvasOperation op;
  op.Kind = coFillRect;
  op.Rect = rect;
  Record(op);
}

void TCanvas::FrameRect(const TRect& rect) {
  TCanvasOperation op;
  op.Kind = coFrameRect;
  op.Rect = rect;
  Record(op);
}

void TCanvas::Rectangle(const TRect& rect) {
  TCanvasOperation op;
  op.Kind = coRectangle;
  op.Rect = rect;
  Record(op);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  TCanvasOperation op;
  op.Kind = coTextOut;
  op.Point = {x, y};
  op.Text = text;
  Record(op);
  // The pen ends up behind the text: 30 pixels of text written at x = 10 leave it at x = 40.
  // TextRect leaves the pen where it was.
  PenPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text) {
  TCanvasOperation op;
  op.Kind = coTextRect;
  op.Rect = rect;
  op.Point = {x, y};
  op.Text = text;
  Record(op);
}

void TCanvas::MoveTo(int x, int y) {
  TCanvasOperation op;
  op.Kind = coMoveTo;
  op.Point = {x, y};
  op.From = PenPos;
  Record(op);
  PenPos = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  TCanvasOperation op;
  op.Kind = coLineTo;
  // The start point is taken before PenPos moves, so each recorded line carries both its ends.
  op.From = PenPos;
  op.Point = {x, y};
  Record(op);
  PenPos = {x, y};
}

// Searches from the newest operation back for exactly this text. The pointer refers into
// Operations, so further drawing may invalidate it.
const TCanvasOperation* TCanvas::LastText(const AnsiString& text) const {
  for (auto it = Operations.rbegin(); it != Operations.rend(); ++it)
    if ((it->Kind == coTextOut || it->Kind == coTextRect) && it->Text == text) return &*it;
  return nullptr;
}

const TCanvasOperation* TCanvas::Last(TCanvasOperationKind kind) const {
  for (auto it = Operations.rbegin(); it != Operations.rend(); ++it)
    if (it->Kind == kind) return &*it;
  return nullptr;
}
