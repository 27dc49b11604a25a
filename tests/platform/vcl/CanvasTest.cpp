/*
 * Checks painting through the operations a canvas records, then the sizes it gives to text and the
 * values that colour constants resolve to.
 */
#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Canvas = VclTest;

TEST_F(Canvas, RecordsEachOperationWithTheColoursInForce) {
  auto box = Make<TPaintBox>();
  box->Font()->SetColor(clNavy);
  box->SetColor(clWindow);
  box->OnPaint = [&](TObject*) {
    TCanvas* c = box->Canvas();
    // Runs before the handler sets any colour, so ops[0] shows what the control itself supplied.
    c->FillRect(Rect(0, 0, 10, 10));
    c->Brush()->SetColor(clYellow);
    c->Font()->SetColor(clRed);
    c->Font()->SetStyle({fsBold});
    c->TextRect(Rect(0, 0, 50, 18), 2, 2, "合计");
    c->Pen()->SetColor(clGray);
    c->MoveTo(0, 17);
    c->LineTo(50, 17);
  };
  box->PaintControl();
  const auto& ops = box->Canvas()->Operations;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].Kind, coFillRect);
  EXPECT_EQ(ops[0].BrushColor, clWindow);  // painting starts with the control's colour and font
  EXPECT_EQ(ops[0].FontColor, clNavy);
  const TCanvasOperation* text = box->Canvas()->LastText("合计");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->BrushColor, clYellow);
  EXPECT_EQ(text->FontColor, clRed);
  EXPECT_TRUE(text->FontStyle.Contains(fsBold));
  EXPECT_EQ(text->Rect, Rect(0, 0, 50, 18));
  const TCanvasOperation* line = box->Canvas()->Last(coLineTo);
  ASSERT_NE(line, nullptr);
  // The entry for LineTo holds its own starting point, taken from the MoveTo before it.
  EXPECT_EQ(line->From, (TPoint{0, 17}));
  EXPECT_EQ(line->Point, (TPoint{50, 17}));
  EXPECT_EQ(line->PenColor, clGray);
  box->PaintControl();
  EXPECT_EQ(box->Canvas()->Operations.size(), 4u);  // each paint starts afresh
}

TEST_F(Canvas, TextMeasuresFollowCodePageWidths) {
  TCanvas canvas;
  canvas.Font()->SetSize(9);
  EXPECT_EQ(canvas.TextHeight("x"), 12);
  EXPECT_EQ(canvas.TextWidth("ab"), 12);
  // At size 9 a Latin letter is 6 wide and a Chinese character 12, so two of each give 12 and 24.
  EXPECT_EQ(canvas.TextWidth("借方"), 24);
  // A negative height is the character height in pixels: 16 * 72 / 96 = 12 points.
  canvas.Font()->SetHeight(-16);
  EXPECT_EQ(canvas.Font()->Size(), 12);
}

TEST_F(Canvas, SystemColoursResolve) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  // Red sits in the lowest byte, which is why clRed is 0x0000FF and 0x12 ends up last here.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
  EXPECT_NE(ColorToRGB(clBtnFace), clBtnFace);
}

}  // namespace
}  // namespace vcltest
