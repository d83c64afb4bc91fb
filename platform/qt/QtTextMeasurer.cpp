#include "platform/qt/QtTextMeasurer.h"

#include <QImage>

#include "platform/ScreenScale.h"
#include "platform/qt/RasterDC.h"

namespace zarn {

CSize CQtTextMeasurer::GetTextExtent(const LOGFONT& font, std::string_view text) {
  LOGFONT unturned = font;
  unturned.lfEscapement = 0;
  unturned.lfOrientation = 0;
  CFont made;
  if (!made.CreateFontIndirect(unturned)) return CSize{};
  // Nothing is drawn: the one pixel only gives the context a target.
  QImage pixel(1, 1, QImage::Format_RGB32);
  CRasterDC context(pixel, GetScreenScale().pixelsPerInchY);
  context.SetMapMode(MM_LOMETRIC);
  context.SelectObject(&made);
  return context.GetTextExtent(text);
}

}  // namespace zarn
