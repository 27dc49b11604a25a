#pragma once
// The preview window of a filled workbook (OnExcelPreview), or of pages laid out by the host (a
// grid's print): page by page, at a chosen zoom, and printed from there where every print goes (the
// installed sheet printer, which follows the host's printer setting). The window holds the workbook
// and closes it when it closes.
#include <QWidget>
#include <vector>

#include "oleauto/Spreadsheet.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace zelqt {

class SheetPreview : public QWidget {
 public:
  // Takes `app`; the window deletes itself when closed.
  SheetPreview(QWidget* parent, Variant app, const QString& title);
  SheetPreview(QWidget* parent, std::vector<TSheetPage> pages, const QString& title);
  ~SheetPreview() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  const TSheetPage& Page(int i) const { return FPages.at(static_cast<size_t>(i)); }
  double Zoom() const { return FZoom; }
  // The picture of the page shown, as drawn in the window.
  const QImage& Shown() const { return FImage; }

  void ShowPage(int page);
  void SetZoom(double zoom);  // 1 = the paper's size at the screen's 96 dots an inch

  QPushButton* NextButton() const { return FNext; }
  QPushButton* PrintButton() const { return FPrint; }
  QComboBox* ZoomBox() const { return FZoomBox; }

 private:
  void Build();
  void Print();
  void Render();

  Variant FApp;
  QString FTitle;  // the document's name
  std::vector<TSheetPage> FPages;
  int FPage = 0;
  double FZoom = 1;
  QImage FImage;
  QLabel* FPicture;
  QLabel* FPageLabel;
  QScrollArea* FScroll;
  QPushButton* FPrior;
  QPushButton* FNext;
  QPushButton* FPrint;
  QComboBox* FZoomBox;
};

// Opens the preview of `app` as a window of its own over `parent`.
SheetPreview* ShowSheetPreview(QWidget* parent, Variant app);
SheetPreview* ShowPagesPreview(QWidget* parent, std::vector<TSheetPage> pages, const QString& title);

}  // namespace zelqt
