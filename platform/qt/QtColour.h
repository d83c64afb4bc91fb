// Colours across the Qt boundary: the device context's COLORREF (0x00BBGGRR) and QColor.
#pragma once

#include <QColor>

#include "platform/DC.h"

namespace zarn {

inline COLORREF ToColourRef(const QColor& colour) {
  return static_cast<COLORREF>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

inline QColor ToQColor(COLORREF colour) { return QColor::fromRgb(ToArgb(colour)); }

}  // namespace zarn
