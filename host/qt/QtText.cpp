/*
 * Converts captions, caret positions and colours between the component model and Qt. The position
 * functions measure the text before the caret in the other encoding, because UTF-8 bytes and
 * QString's UTF-16 units count differently.
 */
#include "QtText.h"

#include <QApplication>
#include <QPalette>

namespace zelqt {

// Drops a single '&' and keeps the character after it, while a pair becomes one '&': "A&&B&C"
// gives "A&BC". A lone '&' at the end vanishes.
QString PlainCaption(const AnsiString& caption) {
  QString out;
  QString in = Q(caption);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

// Decodes the bytes before the offset and counts the result: in "中a", offset 3 gives 1 and offset
// 4 gives 2. Offsets beyond the text stop at its end. The offset should lie between characters, as
// a cut sequence does not decode to its character.
int ByteToQtPosition(const AnsiString& text, int byteOffset) {
  if (byteOffset <= 0) return 0;
  size_t end = std::min(static_cast<size_t>(byteOffset), text.size());
  return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(end)).size());
}

// The reverse way: position 1 in "中a" gives 3. Positions outside the text are clamped to its ends.
int QtToBytePosition(const QString& text, int position) {
  position = std::clamp(position, 0, static_cast<int>(text.size()));
  return static_cast<int>(text.left(position).toUtf8().size());
}

QColor ToQColor(TColor color) {
  unsigned value = static_cast<unsigned>(color);
  // A top byte of 0xFF marks a system colour whose index is in the low byte: 0xFF000005 takes case
  // 5, the palette's Base. Unlisted indexes fall back to the window colour.
  if ((value & 0xFF000000u) == 0xFF000000u) {
    QPalette p = QApplication::palette();
    switch (value & 0xFFu) {
      case 5: return p.color(QPalette::Base);                       // clWindow
      case 8: return p.color(QPalette::Text);                       // clWindowText
      case 7: return p.color(QPalette::WindowText);                 // clMenuText
      case 4: return p.color(QPalette::Window);                     // clMenu
      case 12: return p.color(QPalette::Dark);                      // clAppWorkSpace
      case 13: return p.color(QPalette::Highlight);                 // clHighlight
      case 14: return p.color(QPalette::HighlightedText);           // clHighlightText
      case 15: return p.color(QPalette::Button);                    // clBtnFace
      case 16: return p.color(QPalette::Mid);                       // clBtnShadow
      case 17: return p.color(QPalette::Disabled, QPalette::Text);  // clGrayText
      case 18: return p.color(QPalette::ButtonText);                // clBtnText
      case 20: return p.color(QPalette::Light);                     // clBtnHighlight
      case 21: return p.color(QPalette::Shadow);                    // cl3DDkShadow
      case 22: return p.color(QPalette::Midlight);                  // cl3DLight
      case 23: return p.color(QPalette::ToolTipText);               // clInfoText
      case 24: return p.color(QPalette::ToolTipBase);               // clInfoBk
      default: return p.color(QPalette::Window);
    }
  }
  // Red sits in the lowest byte, so 0x000000FF is pure red.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace zelqt
