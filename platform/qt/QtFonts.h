// Fonts by the names that scripts and resources give them: "Arial" and "Courier New" are
// shown in the metric-compatible Liberation Sans and Liberation Mono.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <string>
#include <string_view>

#include "platform/DC.h"

class QPainter;
class QPaintDevice;

namespace zarn {

// The family that shows face on this system (face itself when it needs no stand-in).
QString ScreenFontFamily(const std::string& face);
// face at that size in points.
QFont PointFont(const std::string& face, int points);

// The font that shows a control's font description: its face through ScreenFontFamily, sized
// in pixels by the height's magnitude (0 keeps the default size), weight and flags kept.
QFont LogFontToQFont(const LOGFONT& font);

// The font that shows a device context's font on this system: sized in pixels, unkerned as
// the device contexts measure text.
QFont ScreenFont(const DeviceFont& font);
// font's measures on device (the screen for null).
DeviceTextMetrics ScreenFontMetrics(const DeviceFont& font, const QPaintDevice* device = nullptr);
// The advance of text (stored bytes) in font on device (the screen for null), in pixels.
int ScreenTextWidth(const DeviceFont& font, std::string_view text,
                    const QPaintDevice* device = nullptr);
// Draws a device context's line of text with painter, measured on device (the screen for
// null); painter's state is as it was afterwards.
void PaintDeviceText(QPainter& painter, const DeviceText& text, const QPaintDevice* device);

}  // namespace zarn
