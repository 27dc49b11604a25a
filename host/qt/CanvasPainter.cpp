/*
 * Draws one canvas operation per call with the QPainter it was given. Each operation brings its
 * own colours and style; only the font's family and size come from the painter.
 */
#include "CanvasPainter.h"

#include "QtText.h"

namespace zelqt {

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

void CanvasPainter::Paint(const TCanvasOperation& op) {
  QPainter& p = FPainter;
  switch (op.Kind) {
    case coFillRect:
      if (op.BrushStyle != bsClear) p.fillRect(ToQRect(op.Rect), ToQColor(op.BrushColor));
      break;
    case coFrameRect:
      p.setPen(ToQColor(op.BrushColor));
      p.setBrush(Qt::NoBrush);
      // QPainter outlines reach one pixel past the rectangle's width and height, so both shrink by
      // one: a width of 10 from 0 covers pixels 0 to 9.
      p.drawRect(ToQRect(op.Rect).adjusted(0, 0, -1, -1));
      break;
    case coRectangle:
      p.setPen(ToQColor(op.PenColor));
      if (op.BrushStyle == bsClear)
        p.setBrush(Qt::NoBrush);
      else
        p.setBrush(ToQColor(op.BrushColor));
      p.drawRect(ToQRect(op.Rect).adjusted(0, 0, -1, -1));
      break;
    case coTextOut:
    case coTextRect: {
      p.save();
      if (op.Kind == coTextRect) {
        p.setClipRect(ToQRect(op.Rect));
        if (op.BrushStyle != bsClear) p.fillRect(ToQRect(op.Rect), ToQColor(op.BrushColor));
      }
      QFont f = p.font();
      f.setBold(op.FontStyle.Contains(fsBold));
      f.setItalic(op.FontStyle.Contains(fsItalic));
      f.setUnderline(op.FontStyle.Contains(fsUnderline));
      p.setFont(f);
      p.setPen(ToQColor(op.FontColor));
      QFontMetrics metrics(f);
      // The operation's point is the top of the text, but drawText wants the baseline: Y 10 with
      // ascent 9 draws at 19.
      p.drawText(QPoint(op.Point.X, op.Point.Y + metrics.ascent()), Q(op.Text));
      p.restore();
      break;
    }
    // Nothing to paint: a line carries its own starting point.
    case coMoveTo: break;
    case coLineTo:
      p.setPen(ToQColor(op.PenColor));
      p.drawLine(op.From.X, op.From.Y, op.Point.X, op.Point.Y);
      break;
  }
}

}  // namespace zelqt
