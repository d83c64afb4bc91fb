#include "platform/qt/QtFonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtText.h"

namespace zarn {
namespace {

struct FontStandIn {
  const char* face;
  const char* family;
};

constexpr FontStandIn kStandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
};

// The size at which a cell height is turned into a character height.
constexpr int kReferencePixels = 1000;

// The characters' height that gives a cell of cellPixels in font.
int PixelsForCell(QFont font, int cellPixels) {
  font.setPixelSize(kReferencePixels);
  const QFontMetricsF metrics(font);
  const double cell = metrics.ascent() + metrics.descent();
  if (!(cell > 0)) return cellPixels;
  return std::max(1, static_cast<int>(std::lround(cellPixels * kReferencePixels / cell)));
}

}  // namespace

QString ScreenFontFamily(const std::string& face) {
  for (const FontStandIn& standIn : kStandIns) {
    if (face == standIn.face) return QString::fromLatin1(standIn.family);
  }
  return ToQString(face);
}

QFont PointFont(const std::string& face, int points) {
  QFont font(ScreenFontFamily(face));
  font.setPointSize(points);
  return font;
}

QFont ScreenFont(const DeviceFont& device) {
  QFont font;
  if (!device.face.empty()) font.setFamily(ScreenFontFamily(device.face));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(device.weight, 1, 1000)));
  font.setItalic(device.italic);
  font.setUnderline(device.underline);
  font.setStrikeOut(device.strikeOut);
  font.setKerning(false);
  font.setPixelSize(device.cellHeight ? PixelsForCell(font, device.height) : device.height);
  return font;
}

DeviceTextMetrics ScreenFontMetrics(const DeviceFont& device) {
  const QFont font = ScreenFont(device);
  return DeviceMetricsOf(font, QFontMetrics(font));
}

DeviceTextMetrics DeviceMetricsOf(const QFont& font, const QFontMetrics& metrics) {
  DeviceTextMetrics out;
  out.ascent = metrics.ascent();
  out.height = metrics.ascent() + metrics.descent();
  out.internalLeading = std::max(0, out.height - font.pixelSize());
  out.externalLeading = std::max(0, metrics.leading());
  out.averageCharWidth = metrics.averageCharWidth();
  out.maxCharWidth = metrics.maxWidth();
  return out;
}

int ScreenTextWidth(const DeviceFont& device, std::string_view text) {
  return QFontMetrics(ScreenFont(device)).horizontalAdvance(ToQString(std::string(text)));
}

}  // namespace zarn
