// The desktop's drawing of spreadsheet pages, looked at in the picture it makes.
#include <gtest/gtest.h>

#include <QImage>

#include "qt/SheetPainter.h"

namespace {

// The first and last picture columns with ink in the rows of a box, in points from the page's left.
std::pair<double, double> InkColumns(const QImage& image, double dpi, const TSheetText& box) {
  double scale = dpi / 72.0;
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = static_cast<int>(box.Y * scale); y < static_cast<int>((box.Y + box.Height) * scale); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first / scale, (last + 1) / scale};
}

// A narrow column's heading (the ledgers' 借贷) shows whole inside its cell, drawn smaller where
// it would not fit; a text that fits keeps its size.
TEST(SheetPainter, ANarrowCellsHeadingIsNotCut) {
  const double dpi = 288;
  TSheetPage page;
  TSheetText narrow;
  narrow.X = 100, narrow.Y = 100, narrow.Width = 14, narrow.Height = 14;
  narrow.Text = "借贷";
  narrow.Font.Size = 9;
  narrow.HAlign = TSheetHAlign::Center;
  narrow.VAlign = TSheetVAlign::Center;
  TSheetText wide = narrow;
  wide.Y = 200, wide.Width = 60;
  page.Texts = {narrow, wide};
  QImage image = zelqt::RenderSheetPage(page, dpi);
  auto [left, right] = InkColumns(image, dpi, narrow);
  ASSERT_GE(left, 0) << "nothing drawn";
  EXPECT_LT(right, narrow.X + narrow.Width - 0.25) << "the text runs to the cell's edge, cut";
  EXPECT_GT(left, narrow.X);
  auto [wideLeft, wideRight] = InkColumns(image, dpi, wide);
  EXPECT_GT(wideRight - wideLeft, 14) << "a text that fits keeps its size";
  EXPECT_GT(right - left, 0.6 * (wideRight - wideLeft)) << "both characters show";
}

}  // namespace
