#include "platform/ScreenScale.h"

namespace zarn {
namespace {

ScreenScaleSource g_source = nullptr;

}  // namespace

ScreenScale DefaultScreenScale() {
  ScreenScale scale;
  scale.widthPixels = 1024;
  scale.heightPixels = 768;
  // 1024 / 96 inches and 768 / 96 inches, rounded to whole millimetres.
  scale.widthMillimetres = 271;
  scale.heightMillimetres = 203;
  scale.pixelsPerInchX = 96;
  scale.pixelsPerInchY = 96;
  return scale;
}

ScreenScale GetScreenScale() { return g_source != nullptr ? g_source() : DefaultScreenScale(); }

ScreenScaleSource SetScreenScaleSource(ScreenScaleSource source) {
  ScreenScaleSource previous = g_source;
  g_source = source;
  return previous;
}

}  // namespace zarn
