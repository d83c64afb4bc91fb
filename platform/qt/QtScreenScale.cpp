#include "platform/qt/QtScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace zarn {
namespace {

// Virtual and offscreen screens report no physical size: the size the DPI implies instead.
int Millimetres(double reported, int pixels, int pixelsPerInch) {
  if (reported > 0.0 || pixelsPerInch <= 0) return static_cast<int>(std::lround(reported));
  return static_cast<int>(std::lround(pixels * 25.4 / pixelsPerInch));
}

}  // namespace

ScreenScale PrimaryScreenScale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return DefaultScreenScale();
  ScreenScale scale;
  // Pixels and DPI in the same (logical) space, so that size over pixels and pixels over DPI
  // agree on a scaled desktop.
  scale.widthPixels = screen->size().width();
  scale.heightPixels = screen->size().height();
  scale.pixelsPerInchX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
  scale.pixelsPerInchY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  scale.widthMillimetres = Millimetres(screen->physicalSize().width(), scale.widthPixels,
                                       scale.pixelsPerInchX);
  scale.heightMillimetres = Millimetres(screen->physicalSize().height(), scale.heightPixels,
                                        scale.pixelsPerInchY);
  return scale;
}

}  // namespace zarn
