/*
 * Shows laid-out pages one at a time in a window, draws the current one into an image at the
 * chosen zoom, and hands the whole set to the printer on request. The pages are taken once, from a
 * workbook or from the caller, and both constructors then go through the same building step, which
 * ends by showing the first page. A page change or a zoom change ends in one drawing step that
 * replaces the picture. A workbook stays held until the window is destroyed, because a print job
 * can still save a copy from it.
 */
#include "SheetPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "QtText.h"
#include "SheetPainter.h"
#include "rtl/Exceptions.h"

namespace zelqt {

namespace {

const double Zooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

}  // namespace

SheetPreview::SheetPreview(QWidget* parent, Variant app, const QString& title)
    : QWidget(parent, Qt::Window), FApp(std::move(app)), FTitle(title) {
  // A workbook that cannot be laid out does not fail the constructor: the list is left empty and
  // Build puts one blank page in it.
  try {
    FPages = SpreadsheetPages(FApp);
  } catch (const Exception&) {
    FPages.clear();
  }
  Build();
}

SheetPreview::SheetPreview(QWidget* parent, std::vector<TSheetPage> pages, const QString& title)
    : QWidget(parent, Qt::Window), FTitle(title), FPages(std::move(pages)) {
  Build();
}

void SheetPreview::Build() {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("打印预览 - " + FTitle);
  // ShowPage clamps to 0..PageCount() - 1 and Page() throws outside the list, so there must be at
  // least one page.
  if (FPages.empty()) FPages.push_back(TSheetPage{});

  auto* bar = new QHBoxLayout;
  FPrior = new QPushButton("上一页", this);
  FNext = new QPushButton("下一页", this);
  FPageLabel = new QLabel(this);
  FZoomBox = new QComboBox(this);
  for (double z : Zooms) FZoomBox->addItem(QString("%1%").arg(static_cast<int>(z * 100)), z);
  // Index 2 is 1.0, the starting value of FZoom. The box is not connected yet, so this draws
  // nothing.
  FZoomBox->setCurrentIndex(2);
  FPrint = new QPushButton("打印", this);
  auto* closeButton = new QPushButton("关闭", this);
  bar->addWidget(FPrior);
  bar->addWidget(FNext);
  bar->addWidget(FPageLabel);
  bar->addStretch();
  bar->addWidget(new QLabel("缩放:", this));
  bar->addWidget(FZoomBox);
  bar->addWidget(FPrint);
  bar->addWidget(closeButton);

  FPicture = new QLabel;
  FPicture->setAlignment(Qt::AlignCenter);
  FScroll = new QScrollArea(this);
  // The scroll area becomes the label's owner, so the label needs no parent of its own.
  FScroll->setWidget(FPicture);
  FScroll->setWidgetResizable(true);
  FScroll->setBackgroundRole(QPalette::Dark);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(FScroll, 1);

  connect(FPrior, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
  connect(FNext, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
  connect(FPrint, &QPushButton::clicked, this, [this] { Print(); });
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  connect(FZoomBox, &QComboBox::currentIndexChanged, this,
          [this](int i) { SetZoom(FZoomBox->itemData(i).toDouble()); });
  new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { ShowPage(FPage + 1); });
  new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { ShowPage(FPage - 1); });
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { QWidget::close(); });
  new QShortcut(QKeySequence::ZoomIn, this,
                [this] { FZoomBox->setCurrentIndex(std::min(FZoomBox->count() - 1, FZoomBox->currentIndex() + 1)); });
  new QShortcut(QKeySequence::ZoomOut, this,
                [this] { FZoomBox->setCurrentIndex(std::max(0, FZoomBox->currentIndex() - 1)); });

  resize(960, 720);
  ShowPage(0);
}

SheetPreview::~SheetPreview() { CloseSpreadsheet(FApp); }

void SheetPreview::ShowPage(int page) {
  // The page keys call this even when a button is disabled. With 3 pages, ShowPage(3) stays on
  // index 2 and FNext goes grey.
  FPage = std::clamp(page, 0, PageCount() - 1);
  FPrior->setEnabled(FPage > 0);
  FNext->setEnabled(FPage + 1 < PageCount());
  FPageLabel->setText(QString("第 %1 页, 共 %2 页").arg(FPage + 1).arg(PageCount()));
  Render();
}

void SheetPreview::SetZoom(double zoom) {
  FZoom = std::clamp(zoom, 0.1, 8.0);
  // Selecting the matching entry signals back into SetZoom; that second call finds the index
  // already right and stops. A zoom outside the list, such as 0.9, leaves the box as it was.
  for (int i = 0; i < FZoomBox->count(); ++i)
    if (std::abs(FZoomBox->itemData(i).toDouble() - FZoom) < 1e-9 && FZoomBox->currentIndex() != i)
      FZoomBox->setCurrentIndex(i);
  Render();
}

void SheetPreview::Render() {
  // Zoom 1.5 draws the page anew at 144 dots an inch instead of stretching a picture.
  FImage = RenderSheetPage(Page(FPage), 96 * FZoom);
  FPicture->setPixmap(QPixmap::fromImage(FImage));
}

void SheetPreview::Print() {
  TSheetPrintJob job;
  job.DocumentName = A(FTitle);
  job.Pages = FPages;
  // The job reaches the workbook through this window, so SaveCopy may run only while the window
  // exists.
  if (VarType(FApp) == varDispatch) job.SaveCopy = [this](const std::string& path) { SaveSpreadsheetCopy(FApp, path); };
  PrintJobOrSayWhy(std::move(job));
}

SheetPreview* ShowPagesPreview(QWidget* parent, std::vector<TSheetPage> pages, const QString& title) {
  auto* preview = new SheetPreview(parent, std::move(pages), title);
  preview->show();
  preview->raise();
  return preview;
}

SheetPreview* ShowSheetPreview(QWidget* parent, Variant app) {
  QString title;
  try {
    title = Q(app.OlePropertyGet("ActiveWorkBook").OlePropertyGet("Name").AsString() + " - " +
              app.OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString());
  } catch (const Exception&) {}
  // The names are read above because `app` is moved away here. If reading them failed, the title
  // stays empty.
  auto* preview = new SheetPreview(parent, std::move(app), title);
  preview->show();
  preview->raise();
  return preview;
}

}  // namespace zelqt
