#include "platform/qt/QtFonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <cmath>
#include <cstdlib>

#include "platform/qt/QtColour.h"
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

QFont LogFontToQFont(const LOGFONT& description) {
  QFont shown(ScreenFontFamily(description.lfFaceName));
  if (description.lfHeight != 0) shown.setPixelSize(std::abs(description.lfHeight));
  shown.setBold(description.lfWeight >= FW_BOLD);
  shown.setItalic(description.lfItalic != 0);
  shown.setUnderline(description.lfUnderline != 0);
  shown.setStrikeOut(description.lfStrikeOut != 0);
  return shown;
}

namespace {

QFont MakeScreenFont(const DeviceFont& device) {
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

// The fonts made last, whole descriptions as their keys: a fresh QFont looks its font engine up
// again at every measure and every line drawn, and a diagram draws its labels in a few fonts.
struct MadeFont {
  DeviceFont device;
  QFont font;
};

}  // namespace

QFont ScreenFont(const DeviceFont& device) {
  thread_local std::array<std::optional<MadeFont>, 8> made;
  thread_local std::size_t replaced = 0;
  for (const std::optional<MadeFont>& entry : made) {
    if (entry && entry->device == device) return entry->font;
  }
  QFont font = MakeScreenFont(device);
  made[replaced] = MadeFont{device, font};
  replaced = (replaced + 1) % made.size();
  return font;
}

namespace {

QFontMetrics MetricsOn(const QFont& font, const QPaintDevice* device) {
  return device != nullptr ? QFontMetrics(font, device) : QFontMetrics(font);
}

// A font measured on a device of one resolution. Metrics made afresh on a device look the font
// engine up again at every measure, and a print job lays out and draws each item's words in a
// few fonts, measuring the same words over and over; what a device measures is fixed by the
// font and the device's resolution.
struct MeasuredFont {
  DeviceFont device;
  int dotsPerInch = 0;
  QFont font;
  QFontMetrics metrics;
  std::optional<DeviceTextMetrics> measures;
  std::unordered_map<std::string, int> advances;
};

// Bounds the advances kept for one font; a job over many distinct words starts afresh.
constexpr std::size_t kMostAdvances = 1 << 14;

MeasuredFont& MeasuredOn(const DeviceFont& device, const QPaintDevice& on) {
  thread_local std::array<std::unique_ptr<MeasuredFont>, 8> measured;
  thread_local std::size_t replaced = 0;
  const int dotsPerInch = on.logicalDpiY();
  for (const std::unique_ptr<MeasuredFont>& entry : measured) {
    if (entry && entry->dotsPerInch == dotsPerInch && entry->device == device) return *entry;
  }
  const QFont font = ScreenFont(device);
  std::unique_ptr<MeasuredFont>& slot = measured[replaced];
  slot.reset(new MeasuredFont{device, dotsPerInch, font, QFontMetrics(font, &on), {}, {}});
  replaced = (replaced + 1) % measured.size();
  return *slot;
}

DeviceTextMetrics MetricsOf(const QFont& font, const QFontMetrics& metrics) {
  DeviceTextMetrics out;
  out.ascent = metrics.ascent();
  out.height = metrics.ascent() + metrics.descent();
  out.internalLeading = std::max(0, out.height - font.pixelSize());
  out.externalLeading = std::max(0, metrics.leading());
  out.averageCharWidth = metrics.averageCharWidth();
  out.maxCharWidth = metrics.maxWidth();
  return out;
}

}  // namespace

DeviceTextMetrics ScreenFontMetrics(const DeviceFont& device, const QPaintDevice* on) {
  if (on != nullptr) {
    MeasuredFont& measured = MeasuredOn(device, *on);
    if (!measured.measures) measured.measures = MetricsOf(measured.font, measured.metrics);
    return *measured.measures;
  }
  const QFont font = ScreenFont(device);
  return MetricsOf(font, MetricsOn(font, on));
}

int ScreenTextWidth(const DeviceFont& device, std::string_view text, const QPaintDevice* on) {
  if (on == nullptr)
    return MetricsOn(ScreenFont(device), on).horizontalAdvance(ToQString(std::string(text)));
  MeasuredFont& measured = MeasuredOn(device, *on);
  std::string key(text);
  if (const auto found = measured.advances.find(key); found != measured.advances.end())
    return found->second;
  const int advance = measured.metrics.horizontalAdvance(ToQString(key));
  if (measured.advances.size() >= kMostAdvances) measured.advances.clear();
  measured.advances.emplace(std::move(key), advance);
  return advance;
}

void PaintDeviceText(QPainter& painter, const DeviceText& text, const QPaintDevice* device) {
  std::optional<QFontMetrics> screen;
  if (device == nullptr) screen.emplace(ScreenFont(*text.font));
  const MeasuredFont* measured = device != nullptr ? &MeasuredOn(*text.font, *device) : nullptr;
  const QFont font = measured != nullptr ? measured->font : ScreenFont(*text.font);
  const QFontMetrics& metrics = measured != nullptr ? measured->metrics : *screen;
  const QString line = ToQString(std::string(text.text));
  painter.save();
  if (text.clipped) {
    const int left = std::min(text.clipFrom.x, text.clipTo.x);
    const int top = std::min(text.clipFrom.y, text.clipTo.y);
    painter.setClipRect(left, top, std::max(text.clipFrom.x, text.clipTo.x) - left,
                        std::max(text.clipFrom.y, text.clipTo.y) - top);
  }
  painter.translate(text.origin.x, text.origin.y);
  // Qt turns clockwise on the y-down device, the escapement counter-clockwise.
  if (text.font->escapement != 0) painter.rotate(-text.font->escapement / 10.0);
  if (text.opaque) {
    painter.fillRect(0, 0, metrics.horizontalAdvance(line), metrics.ascent() + metrics.descent(),
                     ToQColor(text.bkColour));
  }
  painter.setFont(font);
  painter.setPen(ToQColor(text.colour));
  painter.drawText(0, metrics.ascent(), line);
  painter.restore();
}

}  // namespace zarn
