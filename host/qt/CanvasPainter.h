#pragma once
// Paints what a component draws on its canvas with a QPainter, operation by operation.
#include <QPainter>

#include "vcl/Graphics.h"

namespace zelqt {

class CanvasPainter : public TCanvasPainter {
 public:
  explicit CanvasPainter(QPainter& painter) : FPainter(painter) {}
  void Paint(const TCanvasOperation& op) override;

 private:
  QPainter& FPainter;
};

}  // namespace zelqt
