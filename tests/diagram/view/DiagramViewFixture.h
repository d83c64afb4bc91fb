// A diagram view on a real window for tests, showing a diagram of stand-in boxes (drawn as
// ellipses) on a light green background.
#pragma once

#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "diagram/view/DiagramWindow.h"

namespace zarn::testing {

inline constexpr QRgb kViewBackground = 0xFFE0FFE0;

class DiagramViewFixture : public DrawableFixture, public DiagramWindow {
 protected:
  DiagramViewFixture() : DiagramWindow(Styled(*diagram)) {}

 private:
  static CDiagram& Styled(CDiagram& diagram) {
    diagram.SetBackgroundColour(0xE0FFE0);
    diagram.SetName("Plan");
    return diagram;
  }
};

}  // namespace zarn::testing
