#pragma once
// Between the component model's texts and colours and Qt's.
#include <QColor>
#include <QString>

#include "rtl/AnsiString.h"
#include "vcl/Graphics.h"

namespace zelqt {

inline QString Q(const AnsiString& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline AnsiString A(const QString& s) {
  QByteArray bytes = s.toUtf8();
  return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A caption without the class library's accelerator marks: "&File" -> "File", "&&" -> "&".
QString PlainCaption(const AnsiString& caption);
// A caption for a Qt menu or button, keeping the accelerator: "&&" stays, "&F" stays.
inline QString MenuCaption(const AnsiString& caption) { return Q(caption); }

// Byte offsets of UTF-8 text (the components' caret positions) and QString positions.
int ByteToQtPosition(const AnsiString& text, int byteOffset);
int QtToBytePosition(const QString& text, int position);

// A colour of the class library (0x00BBGGRR, or a system colour) as Qt paints it.
QColor ToQColor(TColor color);

}  // namespace zelqt
