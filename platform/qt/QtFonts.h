// Fonts by the names that scripts and resources give them: "Arial" and "Courier New" are
// shown in the metric-compatible Liberation Sans and Liberation Mono.
#pragma once

#include <QFont>
#include <string>

namespace zarn {

// The family that shows face on this system (face itself when it needs no stand-in).
QString ScreenFontFamily(const std::string& face);
// face at that size in points.
QFont PointFont(const std::string& face, int points);

}  // namespace zarn
