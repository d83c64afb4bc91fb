#include "platform/qt/QtFonts.h"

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

}  // namespace zarn
