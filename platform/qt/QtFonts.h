// Fonts by the names that scripts and resources give them: "Arial" and "Courier New" are
// shown in the metric-compatible Liberation Sans and Liberation Mono.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <string>
#include <string_view>

#include "platform/DC.h"

namespace zarn {

// The family that shows face on this system (face itself when it needs no stand-in).
QString ScreenFontFamily(const std::string& face);
// face at that size in points.
QFont PointFont(const std::string& face, int points);

// The font that shows a device context's font on this system: sized in pixels, unkerned as
// the device contexts measure text.
QFont ScreenFont(const DeviceFont& font);
DeviceTextMetrics ScreenFontMetrics(const DeviceFont& font);
// The measures of font as metrics give them on some paint device.
DeviceTextMetrics DeviceMetricsOf(const QFont& font, const QFontMetrics& metrics);
// The advance of text (stored bytes) in font, in pixels.
int ScreenTextWidth(const DeviceFont& font, std::string_view text);

}  // namespace zarn
